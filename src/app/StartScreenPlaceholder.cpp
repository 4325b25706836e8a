/*
 * Shows a single centred button whose click calls the function passed to the constructor; that
 * function must be non-empty, because calling an empty std::function throws.
 */
#include "StartScreenPlaceholder.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

StartScreenPlaceholder::StartScreenPlaceholder(std::function<void()> onChooseFolder, QWidget* parent)
    : QWidget(parent) {
    auto* choose = new QPushButton(QStringLiteral("Choose Folder..."), this);
    connect(choose, &QPushButton::clicked, this,
            [onChooseFolder = std::move(onChooseFolder)] { onChooseFolder(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choose, 0, Qt::AlignCenter);
}

} // namespace orvane
