#!/usr/bin/env bash
# Only the wallet (src/records/wallet.cpp) writes the currency fields of the profile; the
# profile's own reader and loading gate fill them from the file. Any other assignment,
# compound assignment or increment of currentRuby, newStar, currentStar or rubyInFlight under
# src/ fails, with its file and line.
set -u -o pipefail
src="$1"
fields='(currentRuby|newStar|currentStar|rubyInFlight)'
writes="${fields}[[:space:]]*([-+*/]?=[^=]|\+\+|--)|(\+\+|--)[[:space:]]*[[:alnum:]_.>-]*${fields}"
# The check must see the wallet's own writes, or it would pass for another reason.
grep -qE "$writes" "$src/records/wallet.cpp" || { echo "the check finds no write in the wallet"; exit 1; }
found=$(grep -rnE --include='*.cpp' --include='*.h' "$writes" "$src" |
  grep -vE "^$src/records/(wallet\.cpp|user_data\.(h|cpp)|profile_gate\.cpp):")
if [ -n "$found" ]; then
  echo "currency fields written outside the wallet (use Wallet::Earn, Spend or a delivery):"
  echo "$found"
  exit 1
fi
echo "ok: only the wallet writes the currencies"
