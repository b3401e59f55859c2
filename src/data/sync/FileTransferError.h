#pragma once

#include "remote/ApiError.h"

// A transfer failure as the file steps judge it: the web API reports every
// HTTP error answer as a failed command, so an answer of 503 or 504 is
// given the kind that says the service is unavailable.
inline ApiError fileTransferError(const ApiError &error)
{
    const Option<int> status = error.httpStatus();
    if (!status.hasValue() || (status.value() != 503 && status.value() != 504))
        return error;
    ApiError unavailable = error;
    unavailable.setErrorType(ApiError::ServiceUnavailable);
    return unavailable;
}
