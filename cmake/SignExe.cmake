# Signs an installed Windows exe in place with osslsigncode, run from the
# install step (so from the zip's packaging too). Takes:
#   UW_SIGNED_EXE          the installed exe
#   UW_SIGN_CERT/KEY       the certificate and its private key (PEM);
#                          without a certificate nothing is signed
#   UW_SIGN_TIMESTAMP_URL  a time-stamping server, or empty
#   UW_SIGN_NAME/URL       the description and link the signature shows
if(NOT UW_SIGN_CERT)
  return()
endif()
if(NOT UW_SIGN_KEY)
  message(FATAL_ERROR "UW_SIGN_CERT is given without UW_SIGN_KEY")
endif()
set(timestamp "")
if(UW_SIGN_TIMESTAMP_URL)
  set(timestamp -ts ${UW_SIGN_TIMESTAMP_URL})
endif()
file(REMOVE "${UW_SIGNED_EXE}.signed")
execute_process(
  COMMAND osslsigncode sign -certs ${UW_SIGN_CERT} -key ${UW_SIGN_KEY} -h sha256
    -n ${UW_SIGN_NAME} -i ${UW_SIGN_URL} ${timestamp}
    -in ${UW_SIGNED_EXE} -out ${UW_SIGNED_EXE}.signed
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE "${UW_SIGNED_EXE}.signed")
  message(FATAL_ERROR "Signing ${UW_SIGNED_EXE} failed:\n${output}")
endif()
file(RENAME ${UW_SIGNED_EXE}.signed ${UW_SIGNED_EXE})
message(STATUS "Signed: ${UW_SIGNED_EXE}")
