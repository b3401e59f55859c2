/*
 * Sets up a group whose null store, label and fresh web profile come from one constructor, which
 * the default one delegates to.
 */
#include "data/SimpleGroup.h"

SimpleGroup::SimpleGroup(QObject *parent)
    : SimpleGroup(QStringLiteral("SimpleGroup"), parent)
{ }

SimpleGroup::SimpleGroup(const QString &name, QObject *parent)
    : Group(name, parent, nullptr, false)
    , m_webProfile(CorvantaWebProfile::create())
{
    setLabel(tr("My Fake Library"));
}

SimpleGroup::~SimpleGroup() = default;

int SimpleGroup::count() const
{
    return documents().size();
}

#include "moc_SimpleGroup.cpp"
