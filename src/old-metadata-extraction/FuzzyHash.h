#pragma once

#include <QList>

// A value every extracted record carries; nothing in the program derives a
// meaning from it, so it is only copied, emptied and streamed.
class FuzzyHash
{
public:
    FuzzyHash(int a, int b, int c);

    QList<int> m_values;
    int m_extraValue = 0;
};
