#include "ui/webViews/JSDragDrop.h"

JSDragDrop::JSDragDrop(QObject *parent)
    : JSGeneral(parent)
{ }

void JSDragDrop::setHovering(const QString &id)
{
    if (!m_hoveredId.isNull() && id == m_hoveredId)
        return;
    // Null stands for "never hovered": the first id always goes out.
    m_hoveredId = id.isNull() ? QStringLiteral("") : id;
    emit hover(id);
}

void JSDragDrop::setDrop(const QString &id)
{
    emit drop(id);
}

void JSDragDrop::setPathItems(const QString &path)
{
    m_pathItems = path;
}

#include "moc_JSDragDrop.cpp"
