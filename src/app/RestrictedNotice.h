#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace orvane {

class PlainButton;

// The row above the treemap when the scan could not read some folders: how many, for a volume or the
// root that their contents are missing from the picture, and "Scan as Administrator" with, after a
// refusal, its reason in one line.
class RestrictedNotice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestrictedNotice)

public:
    RestrictedNotice(qsizetype restrictedCount, bool isWholeVolume, QWidget* parent = nullptr);

    // While true the button waits for the authentication and cannot be pressed again.
    void setAuthenticating(bool isAuthenticating);
    void setRefusal(const QString& reason);

    QString text() const;
    PlainButton* button() const { return m_button; }
    QList<QWidget*> focusOrder() const;

    static QString noticeText(qsizetype restrictedCount, bool isWholeVolume);

Q_SIGNALS:
    void onScanAsAdministrator();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    PlainButton* m_button;
    QLabel* m_refusal;
};

} // namespace orvane
