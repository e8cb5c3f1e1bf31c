#!/usr/bin/env bash
# Regenerates the end-to-end suite's reviewed pictures (tests/e2e/references/): runs the pinned
# screen cases in the test world with NEXVALE_E2E_REFERENCES=write, which saves their captures
# as the references instead of comparing with them, and lists what changed for review. Commit
# them only after looking at each.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/windows-preset.sh
echo "e2e-references: building the $windows_preset preset"
build_windows_tools setup_e2e_test
export NEXVALE_E2E_REFERENCES=write NEXVALE_E2E_DRIVER=$PWD/build/$windows_preset/bin/setup_e2e_test.exe
unshare --net -- tests/harness/run-in-namespace.sh bash -c \
  '"$NEXVALE_WINE" "$NEXVALE_E2E_DRIVER" --gtest_filter="Languages/PinnedScreenTest.*"'
echo "e2e-references: the pictures in tests/e2e/references/ now; changed since the last commit:"
git status --short -- tests/e2e/references
