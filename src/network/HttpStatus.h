/*
 * Names HTTP statuses and sorts a plain integer status into a set of bit flags through a static
 * method, so no instance is needed.
 */
#pragma once

#include <QObject>

// The HTTP statuses the program deals with, and the error classes of a status.
class HttpStatus
{
    Q_GADGET

public:
    // The leading underscore is needed because a C++ identifier cannot begin with a digit.
    enum Status {
        _200_Ok = 200,
        _201_Created = 201,
        _202_Accepted = 202,
        _204_NoContent = 204,
        _301_MovedPermanently = 301,
        _302_Found = 302,
        _303_SeeOther = 303,
        _304_NotModified = 304,
        _307_TemporaryRedirect = 307,
        _400_BadRequest = 400,
        _401_Unauthorized = 401,
        _403_Forbidden = 403,
        _404_NotFound = 404,
        _405_MethodNotAllowed = 405,
        _407_ProxyAuthRequired = 407,
        _409_Conflict = 409,
        _410_Gone = 410,
        _411_LengthRequired = 411,
        _412_PreconditionFailed = 412,
        _500_InternalServerError = 500,
        _501_NotImplemented = 501,
        _503_ServiceUnavailable = 503,
        _504_GatewayTimeout = 504,
    };
    Q_ENUM(Status)

    enum ErrorClass {
        // Each value is a bit of its own, so that classes combine without clashing: 503 gives 16 +
        // 64 = 80.
        SuccessClass = 1,
        RedirectClass = 4,
        ClientErrorClass = 8,
        ServerErrorClass = 16,
        AuthErrorClass = 32,
        TemporaryErrorClass = 64,
    };
    Q_DECLARE_FLAGS(ErrorClasses, ErrorClass)

    // No class for a status outside 200 to 599.
    static ErrorClasses errorClasses(int status);
};

// Lets | on two ErrorClass values give ErrorClasses, not an int; it must stand outside the class.
Q_DECLARE_OPERATORS_FOR_FLAGS(HttpStatus::ErrorClasses)
