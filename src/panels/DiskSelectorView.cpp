/*
 * Builds the start screen and refreshes it whenever the application shows it. The constructor lays
 * out the scrolling cards and the folder button once. After that, showEvent leads to reload, which
 * starts volume detection and asks the access probe, and every volumesFound signal replaces
 * m_volumes and rebuilds the cards from it. Clicks are not acted on here: the buttons and cards
 * are wired straight to this class's own signals, which the host handles.
 */
#include "DiskSelectorView.h"

#include "AdaptiveGridLayout.h"
#include "VolumeCard.h"
#include "style/Colors.h"
#include "style/Divider.h"
#include "style/Icons.h"
#include "style/Labels.h"
#include "style/Theme.h"
#include "system/FullDiskAccessChecker.h"
#include "system/VolumeDetection.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

constexpr int StackSpacing = 16;
constexpr int ChooseFolderTopPadding = 8;
constexpr int BannerPadding = 10;
constexpr int BannerSpacing = 8;

} // namespace

DiskSelectorView::DiskSelectorView(VolumeDetector& volumeDetector, FullDiskAccessChecker& fullDiskAccess,
                                   QWidget* parent)
    : QWidget(parent), m_volumeDetection(new VolumeDetection(volumeDetector, this)),
      m_fullDiskAccess(fullDiskAccess) {
    // The signal's list replaces the stored one as a whole, so nothing is merged. It has to be
    // stored before showVolumes runs, because that reads m_volumes.
    connect(m_volumeDetection, &VolumeDetection::volumesFound, this, [this](const QList<Volume>& volumes) {
        m_volumes = volumes;
        showVolumes();
    });
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch of 1 gives the card area all the spare height. A banner and its divider go in
    // above it later, at indices 0 and 1.
    m_layout->addWidget(makeCardArea(), 1);
}

DiskSelectorView::~DiskSelectorView() = default;

QWidget* DiskSelectorView::makeBanner() {
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("accessBanner"));
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, Colors::withAlpha(Theme::orange(), 0.1));
    banner->setPalette(palette);
    // A plain child QWidget does not fill itself with its palette's Window colour by default, so
    // without this the tint set above would not show.
    banner->setAutoFillBackground(true);

    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(BannerPadding, BannerPadding, BannerPadding, BannerPadding);
    row->setSpacing(BannerSpacing);
    row->addWidget(Labels::icon(QStringLiteral("exclamationmark.shield.fill"),
                                QFontMetrics(Theme::body()).height(), Theme::orange(), banner));
    row->addWidget(
        Labels::create(QStringLiteral("Full Disk Access not granted. Some areas may be restricted."),
                       Theme::caption(), Theme::primary(), banner));
    row->addStretch(1);
    auto* openSettings = new QPushButton(QStringLiteral("Open Settings"), banner);
    openSettings->setFont(Theme::caption());
    connect(openSettings, &QPushButton::clicked, this, &DiskSelectorView::onOpenSettings);
    // Kept for focusOrder, which skips the button as long as no banner has been made.
    m_openSettings = openSettings;
    row->addWidget(openSettings);
    return banner;
}

QWidget* DiskSelectorView::makeCardArea() {
    auto* area = new QWidget(this);
    // Back to front: the host's background, then the scrolling cards.
    m_cardLayers = new QGridLayout(area);
    m_cardLayers->setContentsMargins(0, 0, 0, 0);
    m_cardLayers->setSpacing(0);

    // Has no parent yet because setWidget below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(SidePadding, 0, SidePadding, 0);
    column->setSpacing(0);
    m_grid = new QWidget(content);
    // Constructing the layout with m_grid installs it there; showVolumes reaches it again through
    // m_grid->layout().
    auto* grid = new AdaptiveGridLayout(m_grid, MinColumnWidth, MaxColumnWidth, RowSpacing);
    grid->setContentsMargins(0, GridTopPadding, 0, 0);
    column->addWidget(m_grid);
    // The column's own spacing is 0, so this is the whole gap between the cards and the button: 16
    // + 8 = 24 pixels.
    column->addSpacing(StackSpacing + ChooseFolderTopPadding);
    auto* chooseFolder =
        new QPushButton(Icons::tintedIcon(QStringLiteral("folder.badge.plus"), Theme::primary()),
                        QStringLiteral("Choose Folder..."), content);
    chooseFolder->setFont(Theme::callout());
    connect(chooseFolder, &QPushButton::clicked, this, &DiskSelectorView::onChooseFolder);
    m_chooseFolder = chooseFolder;
    column->addWidget(chooseFolder, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* scroll = new QScrollArea(area);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the cards, not to the area that scrolls them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the content follow the viewport's width, which is what gives the adaptive grid a width
    // to fit its columns to.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The tiles show through the scroll area and its content.
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns auto-fill on for the widget it is given; set
    // earlier, it would be undone and the content would cover the background.
    content->setAutoFillBackground(false);
    m_cardLayers->addWidget(scroll, 0, 0);
    return area;
}

// Looks the cards up afresh on each call because showVolumes deletes and recreates them. A
// returned list therefore holds dangling pointers after the next rebuild and should be fetched
// again rather than kept.
QList<QWidget*> DiskSelectorView::focusOrder() const {
    QList<QWidget*> order;
    if (m_openSettings)
        order << m_openSettings;
    for (VolumeCard* card : m_grid->findChildren<VolumeCard*>(Qt::FindDirectChildrenOnly))
        order << card;
    return order << m_chooseFolder;
}

// Uses the same grid cell as the scroll area, (0, 0), so the two overlap and are resized together.
void DiskSelectorView::setBackground(QWidget* background) {
    m_cardLayers->addWidget(background, 0, 0);
    // A child added later is stacked above its siblings, so without this the background would
    // cover the cards.
    background->lower();
}

void DiskSelectorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from being minimised is not a new showing of the screen.
    if (!event->spontaneous())
        reload();
}

void DiskSelectorView::reload() {
    // Cards come as the mounts answer; the local ones are in time for the first frame.
    m_volumeDetection->start();
    m_hasFDA = m_fullDiskAccess.hasFullDiskAccess();
    // The banner is made the first time the probe says no, so a screen with access has none at all.
    if (!m_hasFDA && !m_banner) {
        m_banner = makeBanner();
        m_bannerDivider = new Divider(Qt::Horizontal, this);
        m_layout->insertWidget(0, m_banner);
        m_layout->insertWidget(1, m_bannerDivider);
    }
    // Also runs for a banner made on an earlier showing: once made it stays in the layout, and its
    // visibility follows the latest answer.
    if (m_banner) {
        m_banner->setVisible(!m_hasFDA);
        m_bannerDivider->setVisible(!m_hasFDA);
    }
}

// Rebuilds all the cards instead of comparing old and new volumes. The old ones are deleted at
// once, not with deleteLater, so a focusOrder call right afterwards finds the new cards alone. An
// empty list leaves the grid without cards.
void DiskSelectorView::showVolumes() {
    qDeleteAll(m_grid->findChildren<VolumeCard*>(Qt::FindDirectChildrenOnly));
    for (const Volume& volume : m_volumes) {
        auto* card = new VolumeCard(volume, m_grid);
        connect(card, &VolumeCard::onScan, this, &DiskSelectorView::onScanVolume);
        m_grid->layout()->addWidget(card);
        // Shown now rather than on the layout's deferred show, so the first frame has every card.
        card->show();
    }
}

} // namespace orvane
