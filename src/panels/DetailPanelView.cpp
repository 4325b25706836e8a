/*
 * Shows the facts of one node, and its share of a root node, in a scrolling column whose rows are
 * built once. setNode and setRoot store the pointer, renew the tree connections and call refresh,
 * which a change signal for either node also does. refresh sets every row's visibility and text
 * from the two stored nodes, so new rows need to be handled there. Without a node, a placeholder
 * takes the place of the rows.
 */
#include "DetailPanelView.h"

#include "DetailRow.h"
#include "PanelStyle.h"
#include "ShareBar.h"
#include "model/ByteFormatter.h"
#include "model/DisplayName.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/FileTreeNotifier.h"
#include "style/Icons.h"
#include "style/Labels.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int PlaceholderTop = 60;
constexpr int PlaceholderMinimumHeight = 300;
constexpr int StandardPadding = 16;
constexpr int DetailsSpacing = 10;
constexpr int HeaderIconSize = 22;
constexpr int SmallIconSize = 12;

const QColor PanelBackground = QColor::fromRgbF(0.06f, 0.06f, 0.08f);

// A separating line: the system separator (white at 0.10) with white at 0.08 laid over it.
QWidget* makeDivider(QWidget* parent) {
    auto* divider = new QWidget(parent);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    // The two layers combined: 1 - 0.90 * 0.92 = 0.172, and 0.172 * 255 rounds to 44.
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 44));
    divider->setPalette(palette);
    return divider;
}

} // namespace

DetailPanelView::DetailPanelView(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, and with the horizontal bar off anything wider could
    // not be scrolled to; long texts therefore have to be elided or wrapped.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes to the panel's button, not to the area that scrolls it.
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, PanelBackground);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);

    // Created without a parent; setWidget below takes ownership.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(DetailsSpacing);
    m_placeholder = makePlaceholder(content);
    layout->addWidget(m_placeholder);
    // Appends to the content's existing layout, so the layout must be set before this call, and
    // the order of the calls is the order on screen.
    makeDetails(content);
    // Takes up the spare height, so the rows stay together at the top.
    layout->addStretch(1);
    // Has to come before refresh, which reaches the layout through widget().
    setWidget(content);
    refresh();
}

DetailPanelView::~DetailPanelView() = default;

QWidget* DetailPanelView::makePlaceholder(QWidget* parent) {
    auto* placeholder = new QWidget(parent);
    placeholder->setObjectName(QStringLiteral("placeholder"));
    placeholder->setMinimumHeight(PlaceholderMinimumHeight);
    auto* stack = new QVBoxLayout(placeholder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addStretch(1);
    stack->addWidget(Labels::icon(QStringLiteral("cursorarrow.rays"), 28, Theme::tertiary(), placeholder), 0,
                     Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("Hover over the chart\nto see details"), placeholder);
    text->setObjectName(QStringLiteral("hintText"));
    text->setFont(Theme::font(11));
    text->setAlignment(Qt::AlignCenter);
    Labels::setForeground(*text, Theme::tertiary());
    stack->addWidget(text, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    return placeholder;
}

void DetailPanelView::makeDetails(QWidget* parent) {
    // The cast is unchecked: the parent must already have a QVBoxLayout, as the constructor gives
    // it.
    auto* layout = static_cast<QVBoxLayout*>(parent->layout());
    // Places a widget and lists it in m_details, through which refresh shows or hides the rows. A
    // widget added to the layout without being listed would stay visible beside the placeholder.
    const auto add = [&](QWidget* widget, const char* name, Qt::Alignment alignment = {}) {
        widget->setObjectName(QLatin1String(name));
        layout->addWidget(widget, 0, alignment);
        m_details << widget;
    };

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_kindIcon = new QLabel(parent);
    m_kindIcon->setObjectName(QStringLiteral("kindIcon"));
    m_name = new ElidedTextLabel(2, Qt::ElideRight, parent);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setFont(Theme::font(15, QFont::Bold, -0.3));
    header->addWidget(m_kindIcon, 0, Qt::AlignVCenter);
    header->addWidget(m_name, 1, Qt::AlignVCenter);
    layout->addLayout(header);
    // A layout cannot be hidden itself, so the header's two widgets are listed one by one.
    m_details << m_kindIcon << m_name;
    add(makeDivider(parent), "divider");

    m_size = new DetailRow(QStringLiteral("Size"), QString(), parent);
    add(m_size, "size");
    // The caption is a starting value; refresh switches it between "Length" and "Hard link".
    m_sizeReason = new DetailRow(QStringLiteral("Length"), QString(), parent);
    add(m_sizeReason, "sizeReason");
    m_percentage = new DetailRow(QStringLiteral("Percentage"), QString(), parent);
    add(m_percentage, "percentage");
    m_shareBar = new ShareBar(parent);
    add(m_shareBar, "shareBar");
    m_files = new DetailRow(QStringLiteral("Files"), QString(), parent);
    add(m_files, "files");
    m_folders = new DetailRow(QStringLiteral("Folders"), QString(), parent);
    add(m_folders, "folders");

    // Cutting in the middle keeps the start of the path and the file name at its end; refresh puts
    // the whole path in the tooltip.
    m_path = new ElidedTextLabel(2, Qt::ElideMiddle, parent);
    m_path->setCaption(QStringLiteral("Path"));
    m_path->setFont(Theme::font(11));
    add(m_path, "path");
    m_modified = new DetailRow(QStringLiteral("Last Modified"), QString(), parent);
    add(m_modified, "modified");

    m_restricted = new QWidget(parent);
    auto* restrictedLayout = new QHBoxLayout(m_restricted);
    restrictedLayout->setContentsMargins(0, 0, 0, 0);
    restrictedLayout->setSpacing(6);
    restrictedLayout->addWidget(
        Labels::icon(QStringLiteral("lock.fill"), SmallIconSize, Theme::orange(), m_restricted));
    auto* restrictedText = new QLabel(QStringLiteral("Access restricted"), m_restricted);
    restrictedText->setFont(Theme::font(11, QFont::Medium));
    Labels::setForeground(*restrictedText, Theme::orange());
    restrictedLayout->addWidget(restrictedText);
    restrictedLayout->addStretch(1);
    add(m_restricted, "restricted");
    // The walk could not list the folder: its size of 0 says nothing about its contents.
    m_unread =
        Labels::create(QStringLiteral("Orvane could not read this folder, so its contents are not counted."),
                       Theme::font(10), Theme::secondary(), parent);
    m_unread->setWordWrap(true);
    add(m_unread, "unreadNote");

    add(makeDivider(parent), "divider");

    m_reveal = new PlainButton(parent);
    m_reveal->setText(QStringLiteral("Show in File Manager"));
    m_reveal->setIcon(Icons::tintedIcon(QStringLiteral("folder"), Theme::secondary(), SmallIconSize));
    m_reveal->setIconSize(QSize(SmallIconSize, SmallIconSize));
    m_reveal->setFont(Theme::font(11, QFont::Medium));
    m_reveal->setLabelMargins(PlainButton::RingClearance);
    Labels::setForeground(*m_reveal, Theme::secondary());
    // Reads m_node at the time of the click, so the signal carries the node shown then and not the
    // one present when the button was built.
    connect(m_reveal, &PlainButton::clicked, this, [this] {
        if (m_node)
            Q_EMIT onReveal(m_node);
    });
    // Aligned left, the button keeps its own width instead of stretching across the column.
    add(m_reveal, "reveal", Qt::AlignLeft);
}

// Compares pointers, so setting the same node again does nothing; changes within it arrive through
// the notifier. The new node is stored first because watchTrees and refresh both read it.
void DetailPanelView::setNode(const FileNodePtr& node) {
    if (node == m_node)
        return;
    m_node = node;
    watchTrees();
    refresh();
}

// A new root can change the percentage of an unchanged node, so this refreshes as well.
void DetailPanelView::setRoot(const FileNodePtr& root) {
    if (root == m_root)
        return;
    m_root = root;
    watchTrees();
    refresh();
}

// A root of size 0 gives no share, which avoids dividing by zero and makes refresh hide the
// percentage and its bar. A node of 50 under a root of 200 gives 25.0, not 0.25.
std::optional<double> DetailPanelView::sharePercent(quint64 nodeSize, quint64 rootSize) {
    if (rootSize == 0)
        return std::nullopt;
    return double(nodeSize) / double(rootSize) * 100.0;
}

// Expects a value already in percent: 33.333 becomes "33.3%".
QString DetailPanelView::percentText(double share) {
    return QString::asprintf("%.1f%%", share);
}

// Colours can still change on a shown node; a node's other fields are fixed once its tree is built.
void DetailPanelView::watchTrees() {
    // Old connections go first, or the panel would keep refreshing for trees it no longer shows
    // and refresh twice for one it still does. Disconnecting an entry that was never connected is
    // harmless.
    for (QMetaObject::Connection& connection : m_treeConnections)
        disconnect(connection);
    // Compares the address without reading through it, and looks up the two nodes when the signal
    // arrives, so changes elsewhere in the tree cost no refresh.
    const auto onChange = [this](const FileNode* changed) {
        if (changed == m_node.get() || changed == m_root.get())
            refresh();
    };
    if (m_root)
        m_treeConnections[0] =
            connect(m_root->tree().notifier(), &FileTreeNotifier::nodeChanged, this, onChange);
    // A node in the root's own tree is covered by the first connection; a second one to the same
    // notifier would refresh twice per change.
    if (m_node && (!m_root || &m_node->tree() != &m_root->tree()))
        m_treeConnections[1] =
            connect(m_node->tree().notifier(), &FileTreeNotifier::nodeChanged, this, onChange);
}

void DetailPanelView::refresh() {
    // The placeholder sits 60 below the top; the details have the standard padding all round.
    widget()->layout()->setContentsMargins(
        m_node ? QMargins(StandardPadding, StandardPadding, StandardPadding, StandardPadding)
               : QMargins(0, PlaceholderTop, 0, 0));
    m_placeholder->setVisible(!m_node);
    // Shows or hides the rows as a group. It must run before the code below, which hides single
    // rows again when the node has no value for them.
    for (QWidget* widget : std::as_const(m_details))
        widget->setVisible(bool(m_node));
    // The hidden rows keep their old texts, which the next node overwrites before they matter.
    if (!m_node)
        return;
    const FileNode& node = *m_node;
    // A tree with an export origin turns the button off, and the tooltip then gives the reason;
    // otherwise the tooltip is cleared, so none is left from an earlier node.
    const bool isOnThisMachine = !node.tree().exportOrigin();
    m_reveal->setEnabled(isOnThisMachine);
    m_reveal->setToolTip(isOnThisMachine ? QString() : ExportOrigin::readOnlyReason());
    // Used for both the icon and the share bar, so the two match.
    const QColor color = PanelStyle::nodeColor(node);
    m_kindIcon->setPixmap(Icons::tinted(PanelStyle::kindSymbol(node.isDirectory()), HeaderIconSize, color,
                                        devicePixelRatioF()));
    m_name->setText(node.displayName());
    m_size->setValue(ByteFormatter::format(node.size()));
    // A file that occupies less than its length, or whose data is counted at another hard link.
    const std::optional<FileTree::SizeReason> reason = node.tree().sizeReason(node);
    m_sizeReason->setVisible(reason.has_value());
    if (reason) {
        // A reason with a length shows that length; one without it names the place where the data
        // is counted.
        m_sizeReason->setCaption(reason->length ? QStringLiteral("Length") : QStringLiteral("Hard link"));
        m_sizeReason->setValue(reason->length ? ByteFormatter::format(*reason->length)
                                              : DisplayName::of(reason->countedAt));
    }

    // Without a root the size passed is 0, so there is no share and both widgets are hidden.
    const std::optional<double> share = sharePercent(node.size(), m_root ? m_root->size() : 0);
    m_percentage->setVisible(share.has_value());
    m_shareBar->setVisible(share.has_value());
    if (share) {
        m_percentage->setValue(percentText(*share));
        m_shareBar->setShare(*share, color);
    }

    m_files->setVisible(node.isDirectory());
    m_folders->setVisible(node.isDirectory());
    // Files skip the subtree count, as their two count rows are hidden.
    if (node.isDirectory()) {
        const SubtreeCountCache::Counts counts = m_counts.counts(node);
        m_files->setValue(PanelStyle::countText(counts.files));
        m_folders->setValue(PanelStyle::countText(counts.folders));
    }

    const QString path = node.displayPath();
    m_path->setText(path);
    m_path->setToolTip(path);

    const std::optional<double> modified = node.lastModified();
    m_modified->setVisible(modified.has_value());
    if (modified)
        m_modified->setValue(PanelStyle::dateText(*modified));
    m_restricted->setVisible(node.isRestricted());
    // A restricted file shows just the lock line; the note about uncounted contents makes sense
    // for folders alone.
    m_unread->setVisible(node.isRestricted() && node.isDirectory());
}

} // namespace orvane
