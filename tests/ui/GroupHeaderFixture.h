#pragma once

#include "common/ProfileServiceSubstitute.h"
#include "data/CollectionsFixture.h"

#include "ui/groups/GroupSettingsWidget.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

// The header above a stack holding the collection's views page, over a real
// library with a shared group.
struct HeaderFixture
{
    HeaderFixture()
        : profiles(new ProfileServiceSubstitute)
    {
        IProfileService::setOverwritten(profiles);
        auto *layout = new QVBoxLayout(&window);
        header = new GroupSettingsWidget(&window);
        stack = new QStackedWidget(&window);
        viewsPage = new QWidget;
        stack->addWidget(viewsPage);
        layout->addWidget(header);
        layout->addWidget(stack);
        header->setStackedWidget(stack);
        window.resize(700, 300);
    }
    ~HeaderFixture() { IProfileService::setOverwritten({}); }

    ProfileServiceSubstitute *profileService() const
    {
        return static_cast<ProfileServiceSubstitute *>(profiles.data());
    }

    QLabel *nameLabel() const
    {
        return header->findChild<QLabel *>(QStringLiteral("groupNameLabel"));
    }

    QString shownText() const
    {
        QTextDocument document;
        document.setHtml(header->titleText());
        return document.toPlainText();
    }

    IProfileService::Pointer profiles;
    CollectionsFixture collections;
    QWidget window;
    GroupSettingsWidget *header;
    QStackedWidget *stack;
    QWidget *viewsPage;
};
