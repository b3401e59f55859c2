/*
 * Runs a three-step guide inside a popover that points at widgets of the main window. The
 * constructor builds all the pages at once and wires the buttons; displayNewOnboarding turns a
 * click, or a plain call, into a step number, and setCurrentPage shows the matching page. That
 * ends in a queued signal, after which display works out the anchor rectangle and opens the
 * popover. Steps count from 0 to 2 and are separate from the page values they map to through the
 * ordering table. Clicks and links are also written to the event log, when one is set.
 */
#include "ui/chrome/UserGuidePopoverWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/system/DesktopServices.h"
#include "shared/system/Platform.h"
#include "ui/widgets/PopoverWidget.h"

namespace UserGuidePopover {

// The steps show these contents, in this order.
const int ordering[3] = {UserGuidePopoverWidget::Page_0, UserGuidePopoverWidget::Page_3,
                         UserGuidePopoverWidget::Page_2};
// Filled into the %1 of the links on the pages.
const char *const webSite = "https://www.corvanta.com";

// Pressing a decorative image shows nothing.
const char *const pressedWhite
        = "QPushButton:pressed { border: 1px solid white; background: white; color: white; "
          "opacity: 255; }";
// Used for the list arrows and the browsers picture, while the large picture on each page uses the
// white one.
const char *const pressedGray
        = "QPushButton:pressed { border: 1px solid #F6F6F6; background: #F6F6F6; color: white; "
          "opacity: 255; }";

// Makes both the decorative pictures and the real buttons. The icon fills the whole button, as
// both get the same size. The button has no parent yet: the layout it is added to passes it to the
// widget that holds the layout. No focus is taken, so the Tab key skips the pictures; a caller
// that wants keyboard access has to set it again.
QPushButton *imageButton(const QString &objectName, const QString &image, const QSize &size,
                         const char *styleSheet = nullptr)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(image));
    button->setIconSize(size);
    button->setFixedSize(size);
    if (styleSheet)
        button->setStyleSheet(QString::fromLatin1(styleSheet));
    return button;
}

// Makes a wrapping text whose links are reported through linkActivated. A minimum width of 0 sets
// no lower limit, which suits texts that share a row with other widgets.
QLabel *textLabel(const QString &objectName, const QString &text, int minimumWidth = 0)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setMinimumWidth(minimumWidth);
    label->setStyleSheet(QStringLiteral("font: 12px;"));
    // Links are recorded before they are opened: the guide opens them.
    label->setOpenExternalLinks(false);
    // Links react to the mouse, but the text cannot be selected or reached with the keyboard.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return label;
}

QPushButton *listArrow()
{
    return imageButton(QStringLiteral("listArrow"),
                       QStringLiteral(":/images/onboarding/bubbles/list_arrow.png"), QSize(10, 10),
                       pressedGray);
}

// Puts an arrow in front of the content. Top alignment keeps the arrow beside the first line when
// the text wraps onto several. The caller has to add the row to a layout, which then owns it.
QHBoxLayout *listRow(QWidget *content)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(listArrow(), 0, Qt::AlignTop);
    row->addWidget(content);
    return row;
}

} // namespace UserGuidePopover

// Wires the guide in a fixed order: resources first, then the form, then the popover and the
// connections, which need the widgets buildForm has made. The add and help anchors may be null,
// since display has a fallback for them; the storage anchor is asserted.
UserGuidePopoverWidget::UserGuidePopoverWidget(QWidget *mainWindow, QWidget *addAnchor,
                                               QWidget *storageAnchor, QWidget *helpAnchor,
                                               QWidget *parent)
    : QWidget(parent)
    , m_mainWindow(mainWindow)
    , m_addAnchor(addAnchor)
    , m_storageAnchor(storageAnchor)
    , m_helpAnchor(helpAnchor)
    , m_popover(new PopoverWidget(PopoverWidget::ParentContainer, mainWindow))
{
    Q_ASSERT(storageAnchor);
    // Comes before buildForm, which loads its icons from resource paths.
    Q_INIT_RESOURCE(userGuideIcons);
    buildForm();

    m_popover->setContentWidget(this);
    m_popover->setObjectName(QStringLiteral("UserGuidePopover"));
    // Closing the popover destroys it together with its content, so nothing may use the guide once
    // the close has been processed.
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->setFocusOnPopup(true);
    m_popover->setContentMargins(QMargins());
    m_popover->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_popover->setBackground(QPen(Qt::gray, 1, Qt::SolidLine), QBrush(Qt::white));
    m_popover->setAutoDismissPolicy(PopoverWidget::NoAutoDismiss);

    // The click is recorded before the close deletes the guide.
    connect(m_closeButton, &QPushButton::clicked, this, &UserGuidePopoverWidget::trackButtonClick,
            Qt::QueuedConnection);
    // Queued calls are delivered in the order they were posted, which is the order of connecting,
    // so this connection has to stay after the recording one.
    connect(m_closeButton, &QPushButton::clicked, m_popover, &QWidget::close, Qt::QueuedConnection);
    // The dots and the next button share one slot, which tells them apart by the sender.
    for (QPushButton *dot : m_dots)
        connect(dot, &QPushButton::clicked, this, &UserGuidePopoverWidget::displayNewOnboarding,
                Qt::QueuedConnection);
    connect(m_nextButton, &QPushButton::clicked, this,
            &UserGuidePopoverWidget::displayNewOnboarding, Qt::QueuedConnection);
    // The button is found by the object name given in buildForm; a name changed in one place alone
    // would leave it unconnected, with no more than a warning at run time.
    connect(findChild<QPushButton *>(QStringLiteral("page0AltContentBiTeXButton")),
            &QPushButton::clicked, this, &UserGuidePopoverWidget::page0AltContentBiTeXButtonClicked,
            Qt::QueuedConnection);
    connect(findChild<QPushButton *>(QStringLiteral("page0AltContentEndNoteButton")),
            &QPushButton::clicked, this,
            &UserGuidePopoverWidget::page0AltContentEndNoteButtonClicked, Qt::QueuedConnection);
    connect(findChild<QPushButton *>(QStringLiteral("page0AltContentRISButton")),
            &QPushButton::clicked, this, &UserGuidePopoverWidget::page0AltContentRISButtonClicked,
            Qt::QueuedConnection);
    // These are the labels whose text holds links; the other texts have none to report.
    for (const char *name : {"page0AltContentText2", "page2AltContentText", "page2AltContentText2"})
        connect(findChild<QLabel *>(QLatin1String(name)), &QLabel::linkActivated, this,
                &UserGuidePopoverWidget::linkActivated, Qt::QueuedConnection);
    // Queued, so display runs from the event loop once setCurrentPage has returned. It reads the
    // current step at that moment, so after two quick changes both calls show the later step.
    connect(this, &UserGuidePopoverWidget::displaySignal, this, &UserGuidePopoverWidget::display,
            Qt::QueuedConnection);
}

// Builds the title bar, the three pages and the button bar in one vertical layout. The pages lie
// one after another in it and setCurrentPage hides all but one; hidden widgets take no room in a
// layout, so the visible page closes up with the bars. The object names matter: the constructor
// looks widgets up by them and the event log records them.
void UserGuidePopoverWidget::buildForm()
{
    using namespace UserGuidePopover;
    setObjectName(QStringLiteral("UserGuidePopoverWidget"));
    resize(450, 304);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this the widget would not paint the Window colour set below as its background.
    setAutoFillBackground(true);
    // A copy: the changes below take effect at setPalette. Active and inactive get the same
    // colours, so the guide looks the same when its window loses focus.
    QPalette palette = this->palette();
    const QColor text(50, 50, 50);
    const QColor button(0, 115, 152);
    const QColor disabledText(120, 120, 120);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Active, QPalette::Button, button);
    palette.setColor(QPalette::Inactive, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(220, 220, 220));
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Active, QPalette::Window, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::Window, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(240, 240, 240));
    setPalette(palette);

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setObjectName(QStringLiteral("pageLayout"));
    pageLayout->setSpacing(14);
    // No margins here, because the bars and pages bring their own.
    pageLayout->setContentsMargins(0, 0, 0, 0);

    // Title bar
    auto *titleBar = new QWidget;
    titleBar->setObjectName(QStringLiteral("titleBar"));
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setObjectName(QStringLiteral("titleLayout"));
    titleLayout->setSpacing(8);
    titleLayout->setContentsMargins(16, 12, 12, 8);
    m_titleText = new QLabel;
    m_titleText->setObjectName(QStringLiteral("titleText"));
    m_titleText->setStyleSheet(QStringLiteral("font: bold 17px;"));
    titleLayout->addWidget(m_titleText);
    titleLayout->addStretch();
    m_closeButton = new QPushButton;
    m_closeButton->setObjectName(QStringLiteral("PopoverCloseButton"));
    m_closeButton->setFlat(true);
    m_closeButton->setFixedSize(12, 12);
    m_closeButton->setIcon(QIcon(QStringLiteral(":/images/onboarding/bubbles/close.png")));
    m_closeButton->setIconSize(QSize(12, 12));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setToolTip(tr("Hide the Guidance Popup"));
    // Translatable, so a language can choose another key. The shortcut acts as a click, and so is
    // recorded and closes the guide like one.
    m_closeButton->setShortcut(QKeySequence(tr("Alt+C")));
    titleLayout->addWidget(m_closeButton);
    pageLayout->addWidget(titleBar);

    // Step 0: adding documents
    m_page0 = new QWidget;
    m_page0->setObjectName(QStringLiteral("page0"));
    auto *page0Layout = new QVBoxLayout(m_page0);
    page0Layout->setSpacing(16);
    page0Layout->setContentsMargins(0, 0, 0, 0);
    auto *page0Content = new QHBoxLayout;
    page0Content->setObjectName(QStringLiteral("page0Content"));
    page0Content->setSpacing(16);
    page0Content->setContentsMargins(16, 0, 0, 0);
    page0Content->addWidget(imageButton(QStringLiteral("page0Image"),
                                        QStringLiteral(":/images/onboarding/bubbles/add_copy.png"),
                                        QSize(42, 51), pressedWhite),
                            0, Qt::AlignTop);
    auto *page0ContentText = textLabel(
            QStringLiteral("page0ContentText"),
            tr("Click here to <b>import</b> documents and folders to your library or <b>create "
               "new</b> entries manually."),
            356);
    // Set explicitly, so the bold tags are read as markup without relying on the label's guess at
    // the format.
    page0ContentText->setTextFormat(Qt::RichText);
    page0Content->addWidget(page0ContentText);
    page0Layout->addLayout(page0Content);

    auto *page0AltContent = new QVBoxLayout;
    page0AltContent->setObjectName(QStringLiteral("page0AltContent"));
    page0AltContent->setSpacing(6);
    page0AltContent->setContentsMargins(16, 6, 16, 6);
    auto *page0AltContentTitle = new QLabel(tr("or import"));
    page0AltContentTitle->setObjectName(QStringLiteral("page0AltContentTitle"));
    page0AltContentTitle->setMinimumWidth(400);
    page0AltContentTitle->setStyleSheet(QStringLiteral("font: bold 14px;"));
    page0AltContent->addWidget(page0AltContentTitle);

    auto *importRow = new QHBoxLayout;
    importRow->setSpacing(8);
    importRow->addWidget(listArrow());
    importRow->addWidget(
            textLabel(QStringLiteral("page0AltContentText"), tr("Import other libraries")));
    // One entry per import button, in the order they appear from left to right. The names have to
    // match those the constructor looks up, and the size serves for both icon and button.
    const struct
    {
        const char *name;
        const char *image;
        QSize size;
    } importButtons[] = {
            {"page0AltContentEndNoteButton", ":/images/onboarding/bubbles/Endnote.png", {93, 19}},
            {"page0AltContentBiTeXButton", ":/images/onboarding/bubbles/BibTeX.png", {54, 19}},
            {"page0AltContentRISButton", ":/images/onboarding/bubbles/RIS.png", {33, 19}},
    };
    for (const auto &spec : importButtons) {
        QPushButton *importButton
                = imageButton(QLatin1String(spec.name), QLatin1String(spec.image), spec.size);
        // Unlike the pictures, these react to a click, which the hand cursor shows.
        importButton->setCursor(Qt::PointingHandCursor);
        importRow->addWidget(importButton);
    }
    importRow->addStretch();
    page0AltContent->addLayout(importRow);

    // The text is translated first and the site filled in afterwards, so a translation has to keep
    // %1 or the link loses its site.
    auto *page0AltContentText2 = textLabel(
            QStringLiteral("page0AltContentText2"),
            tr("Try Corvanta <a href=\"%1/import/\"><b>Web Importer</b></a> to import documents "
               "in just one click")
                    .arg(QLatin1String(webSite)),
            400);
    page0AltContentText2->setTextFormat(Qt::RichText);
    page0AltContent->addLayout(listRow(page0AltContentText2));
    auto *browsersRow = new QHBoxLayout;
    browsersRow->setSpacing(8);
    browsersRow->addSpacing(10);
    browsersRow->addWidget(imageButton(QStringLiteral("browsersImage"),
                                       QStringLiteral(":/images/onboarding/bubbles/browsers.png"),
                                       QSize(72, 16), pressedGray));
    browsersRow->addStretch();
    page0AltContent->addLayout(browsersRow);
    page0Layout->addLayout(page0AltContent);
    pageLayout->addWidget(m_page0);

    // Step 1: where the library is stored
    m_page1 = new QWidget;
    m_page1->setObjectName(QStringLiteral("page1"));
    auto *page1Layout = new QVBoxLayout(m_page1);
    page1Layout->setSpacing(16);
    page1Layout->setContentsMargins(0, 0, 0, 0);
    auto *page1Content = new QVBoxLayout;
    page1Content->setObjectName(QStringLiteral("page1Content"));
    page1Content->setSpacing(16);
    page1Content->setContentsMargins(16, 0, 16, 0);
    page1Content->addWidget(imageButton(QStringLiteral("page1Image"),
                                        QStringLiteral(":/images/onboarding/bubbles/settings.png"),
                                        QSize(173, 130), pressedWhite));
    page1Content->addWidget(textLabel(
            QStringLiteral("page1ContentText"),
            tr("Your Corvanta Library is backed up to the Corvanta Cloud every time you sync so "
               "you can access it on Corvanta Web Library, Corvanta Mobile or other installations "
               "of Corvanta Dorazer. You can manage synchronization of your file attachments "
               "here."),
            356));
    page1Layout->addLayout(page1Content);
    pageLayout->addWidget(m_page1);

    // Step 2: where help is found
    m_page2 = new QWidget;
    // Shown for the value Page_2, which the ordering table puts at the last step.
    m_page2->setObjectName(QStringLiteral("page2"));
    auto *page2Layout = new QVBoxLayout(m_page2);
    page2Layout->setSpacing(16);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    auto *page2Content = new QHBoxLayout;
    page2Content->setObjectName(QStringLiteral("page2Content"));
    page2Content->setSpacing(16);
    page2Content->setContentsMargins(16, 0, 0, 0);
    page2Content->addWidget(imageButton(QStringLiteral("page2Image"),
                                        QStringLiteral(":/images/onboarding/bubbles/help.png"),
                                        QSize(46, 58), pressedWhite),
                            0, Qt::AlignTop);
    page2Content->addWidget(textLabel(QStringLiteral("page2ContentText"),
                                      tr("Click the help button to find out more about Corvanta "
                                         "and learn how to cite, annotate and collaborate.")));
    page2Layout->addLayout(page2Content);
    auto *page2AltContent = new QVBoxLayout;
    page2AltContent->setObjectName(QStringLiteral("page2AltContent"));
    page2AltContent->setSpacing(8);
    page2AltContent->setContentsMargins(16, 8, 16, 8);
    auto *page2AltContentTitle = new QLabel(tr("Learn how to"));
    page2AltContentTitle->setObjectName(QStringLiteral("page2AltContentTitle"));
    page2AltContentTitle->setMinimumSize(400, 26);
    page2AltContentTitle->setStyleSheet(QStringLiteral("font: bold 14px;"));
    page2AltContent->addWidget(page2AltContentTitle);
    // The site is filled into %1 after translation, as on the first page. A click arrives at
    // linkActivated with the complete address.
    auto *page2AltContentText = textLabel(
            QStringLiteral("page2AltContentText"),
            tr("<p><a href=\"%1/guides/using-citation-editor\"><b><u><span "
               "style=\"color:#0073a8;\">Cite</span></u></b></a> your Corvanta references in "
               "LibreOffice&trade;</p>")
                    .arg(QLatin1String(webSite)));
    page2AltContentText->setTextFormat(Qt::RichText);
    page2AltContent->addLayout(listRow(page2AltContentText));
    auto *page2AltContentText2 = textLabel(
            QStringLiteral("page2AltContentText2"),
            tr("Discover how to <a href=\"%1/guides/dorazer/04-read-highlight-annotate\">highlight "
               "and annotate</a> documents in your library")
                    .arg(QLatin1String(webSite)));
    page2AltContentText2->setTextFormat(Qt::RichText);
    page2AltContent->addLayout(listRow(page2AltContentText2));
    page2Layout->addLayout(page2AltContent);
    pageLayout->addWidget(m_page2);

    // Dots and Next
    auto *buttonBar = new QWidget;
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    auto *buttonLayout = new QHBoxLayout(buttonBar);
    buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    buttonLayout->setSpacing(8);
    buttonLayout->setContentsMargins(8, 0, 12, 12);
    auto *dotBar = new QWidget;
    dotBar->setObjectName(QStringLiteral("dotBar"));
    // The dots need 63 of the 72 pixels: a left margin of 12, three dots of 9 and two gaps of 12.
    dotBar->setFixedSize(72, 26);
    auto *dotLayout = new QHBoxLayout(dotBar);
    dotLayout->setObjectName(QStringLiteral("dotLayout"));
    dotLayout->setSpacing(12);
    dotLayout->setContentsMargins(12, 0, 0, 0);
    // The index in the name is the step a dot leads to. It also reaches the event log, as
    // PopoverPage0 to PopoverPage2.
    for (int i = 0; i < 3; ++i) {
        m_dots[i] = imageButton(QStringLiteral("PopoverPage%1").arg(i),
                                QStringLiteral(":/images/onboarding/bubbles/nav_active.png"),
                                QSize(9, 9));
        m_dots[i]->setCursor(Qt::PointingHandCursor);
        // Undoes the setting from imageButton, so the dots can be reached with the keyboard.
        m_dots[i]->setFocusPolicy(Qt::StrongFocus);
        dotLayout->addWidget(m_dots[i]);
    }
    buttonLayout->addWidget(dotBar);
    buttonLayout->addStretch();
    m_nextButton = new QPushButton;
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setFlat(true);
    // The same button carries both the next and the close picture, so both are shown in this one
    // size.
    m_nextButton->setFixedSize(62, 25);
    m_nextButton->setIconSize(QSize(62, 25));
    m_nextButton->setIcon(nextIcon());
    buttonLayout->addWidget(m_nextButton);
    pageLayout->addWidget(buttonBar);
}

// The icon is loaded on the first call and then kept for the life of the program. That first call
// has to come after the resources are registered, as it does from buildForm. Returning by value is
// cheap because QIcon shares its data.
QIcon UserGuidePopoverWidget::nextIcon()
{
    static const QIcon icon(QStringLiteral(":/images/onboarding/bubbles/next.png"));
    return icon;
}

// Replaces the next picture at the last step, where the button closes the guide. Loaded once, like
// nextIcon.
QIcon UserGuidePopoverWidget::closeIcon()
{
    static const QIcon icon(QStringLiteral(":/images/onboarding/bubbles/close-button.png"));
    return icon;
}

// Starts the guide or moves it, depending on who sent the signal. A plain call has no sender and
// shows step 0, and so does a signal from this widget or its parent. With a step already showing,
// the next button goes from 0 to 1 and from 1 to 2, and closes the guide at 2; a dot goes to its
// own step.
void UserGuidePopoverWidget::displayNewOnboarding()
{
    int step = 0;
    QObject *from = sender();
    auto *senderWidget = qobject_cast<QWidget *>(from);
    // While no step has been shown yet, even a widget's signal starts at step 0 and is not
    // recorded as a click.
    if (senderWidget && senderWidget != this && senderWidget != parentWidget()
        && m_currentPage != Invalid) {
        // Recorded before the step changes, so the event names the page the click was made on. The
        // call is direct, but sender() still gives the button, because this slot is running for
        // its signal.
        trackButtonClick();
        if (senderWidget == m_nextButton) {
            if (m_currentPage == 2) {
                m_popover->dismiss();
                m_popover->close();
                // Going on to setCurrentPage would open the popover again.
                return;
            }
            step = m_currentPage + 1;
        } else if (senderWidget == m_dots[1]) {
            step = 1;
        } else {
            // The first dot and every other sender lead to step 0.
            step = senderWidget == m_dots[2] ? 2 : 0;
        }
    }
    setCurrentPage(step);
}

// Switches the form to a step from 0 to 2; the value is used as an index without a check. The
// popover is hidden while pages are swapped and resized, and comes back when the queued display
// runs.
void UserGuidePopoverWidget::setCurrentPage(int step)
{
    m_popover->hide();
    // All dots go off here and the loop below turns on those up to the step. Going back from 2 to
    // 1 leaves dots 0 and 1 on and dot 2 off. A disabled dot cannot be clicked, so the dots lead
    // back or to the current step, and the next button is the way forward.
    if (step != m_currentPage) {
        for (QPushButton *dot : m_dots)
            dot->setEnabled(false);
        m_currentPage = step;
    }
    m_nextButton->setIcon(step == 2 ? closeIcon() : nextIcon());
    for (int i = 0; i <= step && i < 3; ++i)
        m_dots[i]->setEnabled(true);

    m_page0->hide();
    m_page1->hide();
    m_page2->hide();
    // The step is translated to a page value first: step 1 gives Page_3, which shows m_page1.
    switch (UserGuidePopover::ordering[step]) {
    case Page_0:
        m_page0->show();
        m_titleText->setText(tr("Add and Create"));
        break;
    case Page_3:
        m_page1->show();
        m_titleText->setText(tr("Storage: Local & Cloud"));
        break;
    case Page_2:
        m_page2->show();
        m_titleText->setText(tr("The help button will always be here"));
        break;
    default:
        break;
    }
    // The visible page has changed, and with it the size the form needs. This has to happen before
    // display measures the popover.
    adjustSize();
    emit displaySignal();
}

// Places the popover for the current step. It finds a rectangle in the main window's coordinates,
// stretches it if a notice would be covered, and opens the popover pointing up at it.
void UserGuidePopoverWidget::display()
{
    if (m_currentPage == Invalid)
        return;
    // Anchors are mapped into the window, which is the popover's target:
    // their own geometry is relative to whatever holds them.
    const auto anchorRect = [this](QWidget *anchor) {
        // Goes through screen coordinates: a button at (500, 300) on the screen, in a window whose
        // origin is at (400, 200), gives (100, 100).
        return QRect(m_mainWindow->mapFromGlobal(anchor->mapToGlobal(QPoint(0, 0))),
                     anchor->size());
    };
    // Starts empty, and stays so at step 1 without a storage anchor; the notice adjustment below
    // then does nothing.
    QRect rect;
    switch (m_currentPage) {
    case 0:
        if (m_addAnchor) {
            rect = anchorRect(m_addAnchor);
        } else {
            rect = m_mainWindow->geometry();
            // setLeft and setTop move one edge and leave the opposite one: with a right edge at
            // 1099, a left edge at 75 makes the rectangle 1025 wide.
            rect.setLeft(75);
            rect.setTop(-150);
        }
        break;
    case 1: {
        // The shift depends on the platform the interface is styled for; this value holds where
        // neither branch below applies.
        QPoint offset(260, 60);
        if (Platform::stylingOperatingSystem() == Platform::Mac)
            offset = QPoint(270, 60);
        else if (Platform::stylingOperatingSystem() == Platform::Windows)
            offset = QPoint(260, 100);
        // Moves the rectangle without resizing it: an anchor at (10, 40) with the shift (260, 60)
        // ends up at (270, 100).
        if (m_storageAnchor)
            rect = anchorRect(m_storageAnchor).translated(offset);
        break;
    }
    default:
        if (m_helpAnchor) {
            rect = anchorRect(m_helpAnchor);
        } else {
            rect = m_mainWindow->geometry();
            // As in the first step's fallback, the right and bottom edges stay where they were.
            rect.setLeft(275);
            rect.setTop(-150);
        }
        break;
    }
    // Hanging below a tool bar button, the popover would cover the text of a
    // notice shown under the tool bar: it hangs below the notice instead.
    if (m_keepClear && m_keepClear->isVisible() && !m_keepClear->size().isEmpty()
        && !rect.isEmpty()) {
        const QRect clear = anchorRect(m_keepClear);
        // Counts the popover's full width to both sides of the anchor's centre, so the test holds
        // whichever way it extends from there.
        const int reach = m_popover->width();
        const int middle = rect.center().x();
        // Take an anchor from 10 to 50 down with its centre at 200, a popover 450 wide, and a
        // notice from 60 to 90 down and 0 to 900 across. The notice lies lower and overlaps the
        // range from -250 to 650, so the bottom edge moves from 50 to 90. Left and right stay,
        // which leaves the centre at 200.
        if (clear.top() > rect.top() && clear.bottom() > rect.bottom()
            && clear.left() < middle + reach && clear.right() > middle - reach)
            rect.setBottom(clear.bottom());
    }
    m_popover->popup(m_mainWindow, rect, Qt::UpArrow);
    m_popover->show();
    m_popover->raise();
    m_popover->setFocus();
}

// Writes one interaction to the event log, or nothing without a log; opening links and requesting
// imports do not depend on it.
void UserGuidePopoverWidget::recordInteraction(const QString &action)
{
    if (!m_eventLog)
        return;
    Event event(Event::UserInteraction);
    // Names the page value and not the step, so events keep their page if the order of steps
    // changes. The step is clamped to 0 to 2 first, because a value outside that range, such as 5,
    // would read past the table.
    event.set(Event::Location,
              QStringLiteral("UserGuidePopover_Page%1")
                      .arg(UserGuidePopover::ordering[qBound(0, m_currentPage, 2)]));
    event.set(Event::Action, action);
    event.set(Event::Method, QStringLiteral("unverified"));
    m_eventLog->recordEvent(event);
}

// Records the object name of the widget whose signal is being handled. It works as a slot and when
// called from another slot of this object; outside a signal there is no sender and nothing is
// recorded. Renaming a button therefore changes what the log shows.
void UserGuidePopoverWidget::trackButtonClick()
{
    if (QObject *from = sender())
        recordInteraction(from->objectName());
}

// Receives the links of the connected labels, which do not open them by themselves. The address
// itself is recorded as the action.
void UserGuidePopoverWidget::linkActivated(const QString &link)
{
    recordInteraction(link);
    DesktopServices::openUrl(QUrl(link));
}

// Records the click and asks for an import by a format key. The import itself is left to whoever
// is connected to the signal, and the guide stays open at its step.
void UserGuidePopoverWidget::page0AltContentBiTeXButtonClicked()
{
    trackButtonClick();
    emit importRequested(QStringLiteral("bibtex"));
}

// Works like the BibTeX handler; the key names the XML form of the format.
void UserGuidePopoverWidget::page0AltContentEndNoteButtonClicked()
{
    trackButtonClick();
    emit importRequested(QStringLiteral("endnote-xml"));
}

void UserGuidePopoverWidget::page0AltContentRISButtonClicked()
{
    trackButtonClick();
    emit importRequested(QStringLiteral("ris"));
}

// Sets the widget the popover should not cover. It is read when display next runs, so an open
// popover does not move; null turns the adjustment off.
void UserGuidePopoverWidget::setKeepClear(QWidget *widget)
{
    m_keepClear = widget;
}

// Stores the log for later clicks; with null, interactions go unrecorded.
void UserGuidePopoverWidget::setEventLog(EventLog *eventLog)
{
    m_eventLog = eventLog;
}

#include "moc_UserGuidePopoverWidget.cpp"
