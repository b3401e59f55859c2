#include "JournalInfo.h"

void JournalInfo::SetName(const QString &name)
{
    m_name = name;
    m_loweredName = name.toLower();
}

bool EmptyJournalInfo(const JournalInfo &info)
{
    return info.GetName().isEmpty();
}
