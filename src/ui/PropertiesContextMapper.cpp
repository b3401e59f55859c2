#include "PropertiesContextMapper.h"

#include "ui/MainWindowTabViewController.h"

PropertiesContextMapper::UndoContext::UndoContext(MainWindowTabViewController *controller)
    : m_tabViewController(controller)
{ }

int PropertiesContextMapper::UndoContext::getNextAnnotationCommandLocId()
{
    return ++m_lastAnnotationCommandLocId;
}

#include "moc_PropertiesContextMapper.cpp"
