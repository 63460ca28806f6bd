#!/usr/bin/env bash
# Signing, proved with a throw-away certificate: a self-signed code-signing
# certificate made with openssl, the build's install step (the one the zip
# is packed from) run with it, the installed exe's signature verified with
# osslsigncode against that certificate (and the unsigned exe refused),
# then the signed exe walked under Wine through an upgrade, the modem's
# stored image checked.
#
# usage: sign-walk.sh --build DIR --exe UNSIGNED.EXE --restart RESTART.EXE
#                     --sim MODEM_SIM --walk WALK_WINE_SH
set -euo pipefail
build="" exe="" restart="" sim="" walk=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --exe) exe=$2; shift 2 ;;
    --restart) restart=$2; shift 2 ;;
    --sim) sim=$2; shift 2 ;;
    --walk) walk=$2; shift 2 ;;
    *) echo "sign-walk: unknown option $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d /tmp/uw-sign-walk.XXXXXX)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Throw-away test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log" || { cat "$work/openssl.log"; exit 1; }

cmake -DCMAKE_INSTALL_PREFIX="$work/stage" -DUW_SIGN_CERT="$work/cert.pem" -DUW_SIGN_KEY="$work/key.pem" \
  -P "$build/cmake_install.cmake"
signed="$work/stage/upgrade-wizard.exe"

osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; echo "sign-walk: the signature does not verify" >&2; exit 1; }
grep -E "Signature verification: ok|Succeeded" "$work/verify.log"
if osslsigncode verify -CAfile "$work/cert.pem" -in "$exe" >/dev/null 2>&1; then
  echo "sign-walk: the unsigned exe verified too: the check proves nothing" >&2; exit 1
fi

bash "$walk" --exe "$signed" --restart "$restart" --sim "$sim" --cases upgrade --size 1048576
echo "signed, verified and walked"
