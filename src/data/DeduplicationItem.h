#pragma once

#include <QVariant>

#include "data/DocumentEnums.h"

// A node of the duplicates tree. So far only the record of where one field
// of a merge came from, which the merge usage event carries.
class DeduplicationItem
{
public:
    struct FieldInformation
    {
        DocumentEnums::FieldSource source = DocumentEnums::MergeSuggestedSource;
        QVariant value;
    };
};
