#pragma once

#include "data/FieldValueFilter.h"

// The documents whose details the user has not confirmed yet.
class UnconfirmedFilter : public FieldValueFilter
{
    Q_OBJECT

public:
    explicit UnconfirmedFilter(QObject *parent);
};
