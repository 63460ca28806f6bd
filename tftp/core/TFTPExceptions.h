#pragma once
// Errors of a TFTP transfer. An ERROR packet from the server becomes the class
// of its error code (RFC 1350 codes 1..7, RFC 2347 code 8), carrying the
// packet's own text.
#include "tftp/core/NetExceptions.h"

namespace tftp {

FW_DECLARE_EXCEPTION(ETFTPException, ENetException);
FW_DECLARE_EXCEPTION(ETFTPFileNotFound, ETFTPException);
FW_DECLARE_EXCEPTION(ETFTPAccessViolation, ETFTPException);
FW_DECLARE_EXCEPTION(ETFTPAllocationExceeded, ETFTPException);
FW_DECLARE_EXCEPTION(ETFTPIllegalOperation, ETFTPException);
FW_DECLARE_EXCEPTION(ETFTPUnknownTransferID, ETFTPException);
FW_DECLARE_EXCEPTION(ETFTPFileAlreadyExists, ETFTPException);
FW_DECLARE_EXCEPTION(ETFTPNoSuchUser, ETFTPException);
FW_DECLARE_EXCEPTION(ETFTPOptionNegotiationFailed, ETFTPException);

}  // namespace tftp
