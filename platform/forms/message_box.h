#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace platform {

// The program's message box: a small modal dialog of fixed size with the program's icon, the
// message in lines broken where a reader expects, and one OK button. It opens over the window it
// belongs to, on that window's screen (the primary one when it belongs to none).
class MessageBox final : public QDialog {
    Q_OBJECT
  public:
    MessageBox(const QString& prompt, const QString& title, const QWidget* owner = nullptr);

    QLabel* message() const { return message_; }
    QPushButton* okButton() const { return ok_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* message_;
    QPushButton* ok_;
};

}  // namespace platform
