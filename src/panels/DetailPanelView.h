#pragma once

#include "SubtreeCountCache.h"
#include "model/FileNodePtr.h"

#include <QScrollArea>

#include <array>
#include <optional>

class QLabel;

namespace orvane {

class DetailRow;
class ElidedTextLabel;
class PlainButton;
class ShareBar;

// The column at the right of the treemap describing the node its host gives, with a button that asks
// to reveal it in the file manager; without a node, a hint to hover over the chart.
class DetailPanelView final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailPanelView)

public:
    explicit DetailPanelView(QWidget* parent = nullptr);
    ~DetailPanelView() override;

    const FileNodePtr& node() const { return m_node; }
    void setNode(const FileNodePtr& node);
    const FileNodePtr& root() const { return m_root; }
    void setRoot(const FileNodePtr& root);

    // The node's share of the root in percent, absent when the root's size is 0.
    static std::optional<double> sharePercent(quint64 nodeSize, quint64 rootSize);
    // A share with one decimal and a percent sign ("12.5%").
    static QString percentText(double share);

Q_SIGNALS:
    // Show the node in the file manager.
    void onReveal(const orvane::FileNodePtr& node);

private:
    QWidget* makePlaceholder(QWidget* parent);
    void makeDetails(QWidget* parent);
    void watchTrees();
    void refresh();

    FileNodePtr m_node;
    FileNodePtr m_root;
    std::array<QMetaObject::Connection, 2> m_treeConnections;
    SubtreeCountCache m_counts;

    QWidget* m_placeholder = nullptr;
    // Every widget of the details, in one layout with the placeholder: a change of the node settles
    // in one layout pass.
    QList<QWidget*> m_details;
    QLabel* m_kindIcon = nullptr;
    ElidedTextLabel* m_name = nullptr;
    DetailRow* m_size = nullptr;
    DetailRow* m_sizeReason = nullptr; // "Length" or "Hard link"
    DetailRow* m_percentage = nullptr;
    ShareBar* m_shareBar = nullptr;
    DetailRow* m_files = nullptr;
    DetailRow* m_folders = nullptr;
    ElidedTextLabel* m_path = nullptr;
    DetailRow* m_modified = nullptr;
    QWidget* m_restricted = nullptr;
    QLabel* m_unread = nullptr;
    PlainButton* m_reveal = nullptr;
};

} // namespace orvane
