/*
 * Gives a status at most one class by its hundred, then adds narrower ones on top: 401 yields
 * ClientErrorClass with AuthErrorClass, 8 + 32 = 40.
 */
#include "network/HttpStatus.h"

HttpStatus::ErrorClasses HttpStatus::errorClasses(int status)
{
    ErrorClasses classes;
    if (status >= 200 && status <= 299)
        classes |= SuccessClass;
    else if (status >= 300 && status <= 399)
        classes |= RedirectClass;
    else if (status >= 400 && status <= 499)
        classes |= ClientErrorClass;
    else if (status >= 500 && status <= 599)
        classes |= ServerErrorClass;
    if (status == 401)
        classes |= AuthErrorClass;
    // Other server errors, 500 for one, stay without the temporary class.
    if (status == 503 || status == 504)
        classes |= TemporaryErrorClass;
    return classes;
}

#include "moc_HttpStatus.cpp"
