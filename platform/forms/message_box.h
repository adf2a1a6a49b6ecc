#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace platform {

// The program's message box: a small modal dialog of fixed size with the program's icon, the
// message in lines broken where a reader expects, and one OK button.
class MessageBox final : public QDialog {
    Q_OBJECT
  public:
    MessageBox(const QString& prompt, const QString& title);

    QLabel* message() const { return message_; }
    QPushButton* okButton() const { return ok_; }

  private:
    QLabel* message_;
    QPushButton* ok_;
};

}  // namespace platform
