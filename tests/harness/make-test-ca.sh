#!/usr/bin/env bash
# Makes the test certificate authority and a server certificate for the loopback servers:
#   $1/root.pem, $1/root.key    the root the tests trust
#   $1/server.pem, $1/server.key for nginx: localhost and 127.0.0.1
#   $1/self-signed.pem, .key     a certificate for the same names that no root vouches for
#   $1/server-identity.pem       server.pem and server.key in one file, the identity nginx shows
#                                on 127.0.0.1:443 (tests may swap it, see nginx.conf.in)
#   $1/untrusted-identity.pem    the same for a certificate of the same names from an authority
#                                no one trusts
# and the code-signing certificates the installer check is tested with:
#   $1/codesign.pem              the committed test key (signing/test-signing.key), the one the
#                                local deployment pins, for code signing
#   $1/codesign-unpinned.pem, .key   a key of this run that no deployment pins
#   $1/codesign-no-usage.pem     the test key again, for server authentication only
#   $1/codesign-untrusted.pem    the test key again, from an authority no one trusts
#   $1/codesign-revoked.pem      the test key again, for code signing, revoked by the root
#   $1/codesign-offline-crl.pem  the test key again, for code signing, naming a revocation list
#                                at an address where nothing answers
# and the root's revocation list, $1/crl/root.crl (DER), which lists codesign-revoked.pem. Every
# certificate the root issues names it as its distribution point (crl_url below); the test
# world resolves that name to loopback, where nginx serves $1/crl/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
crl_url=http://ca.nexvale-test.example/root.crl
offline_crl_url=http://ca-offline.nexvale-test.example/root.crl
mkdir -p "$out" "$out/crl"
cd "$out"
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj "/CN=Nexvale Test Root CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout root.key -out root.pem 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
cat > server.ext <<EXT
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,DNS:behind-proxy.nexvale-test.example,DNS:outage.nexvale-test.example,IP:127.0.0.1
crlDistributionPoints=URI:$crl_url
EXT
openssl x509 -req -in server.csr -CA root.pem -CAkey root.key -CAcreateserial -days 30 -sha256 \
  -extfile server.ext -out server.pem 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -addext "basicConstraints=critical,CA:TRUE" \
  -keyout self-signed.key -out self-signed.pem 2>/dev/null

# issue_code_signing NAME KEY CA USAGE [CRL]: a certificate for KEY from CA (root or
# untrusted-root), naming the revocation list CRL (the root's by default).
issue_code_signing() {
  openssl req -new -key "$2" -subj "/CN=Nexvale Test Publisher" -out "$1.csr" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$4" > "$1.ext"
  if [ "$3" = root ]; then printf 'crlDistributionPoints=URI:%s\n' "${5:-$crl_url}" >> "$1.ext"; fi
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -days 30 -sha256 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr" "$1.ext"
}
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj "/CN=Nexvale Untrusted Test Root CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout untrusted-root.key -out untrusted-root.pem 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out codesign-unpinned.key 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=localhost" -keyout untrusted-server.key \
  -out untrusted-server.csr 2>/dev/null
openssl x509 -req -in untrusted-server.csr -CA untrusted-root.pem -CAkey untrusted-root.key -CAcreateserial -days 30 \
  -sha256 -extfile server.ext -out untrusted-server.pem 2>/dev/null
cat server.pem server.key > server-identity.pem
cat untrusted-server.pem untrusted-server.key > untrusted-identity.pem
test_key=$here/signing/test-signing.key
issue_code_signing codesign "$test_key" root codeSigning
issue_code_signing codesign-unpinned codesign-unpinned.key root codeSigning
issue_code_signing codesign-no-usage "$test_key" root serverAuth
issue_code_signing codesign-untrusted "$test_key" untrusted-root codeSigning
issue_code_signing codesign-revoked "$test_key" root codeSigning
issue_code_signing codesign-offline-crl "$test_key" root codeSigning "$offline_crl_url"

# The root's revocation list, made with openssl's own small authority database.
cat > ca.cnf <<'CNF'
[ca]
default_ca = test_root
[test_root]
database = ca-index.txt
crlnumber = ca-crlnumber
certificate = root.pem
private_key = root.key
default_md = sha256
default_crl_days = 30
CNF
: > ca-index.txt
echo 01 > ca-crlnumber
openssl ca -config ca.cnf -revoke codesign-revoked.pem -crl_reason keyCompromise 2>/dev/null
openssl ca -config ca.cnf -gencrl -out crl/root.crl.pem 2>/dev/null
openssl crl -in crl/root.crl.pem -outform DER -out crl/root.crl
rm -f server.csr server.ext untrusted-server.csr root.srl untrusted-root.srl ca.cnf ca-index.txt* ca-crlnumber* crl/root.crl.pem
