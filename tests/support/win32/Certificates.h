#pragma once
// Certificates for the test world's Windows side.

#include <string>
#include <vector>

namespace testsupport {

// The DER bytes of the first certificate in PEM text; empty when there is none.
std::vector<unsigned char> DerFromPem(const std::string& pem);

// Forgets the revocation answers the system keeps for the user (the files of the user's
// CryptnetUrlCache). Wine 8 keeps each certificate's answer there and, read back, takes a revoked
// certificate for a good one; a test that must see a certificate judged from its authority's
// revocation list clears them first. False when one of them could not be removed.
bool ForgetCachedRevocationAnswers();

}  // namespace testsupport
