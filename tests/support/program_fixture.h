#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "fake_runtime.h"
#include "platform/forms/forms.h"
#include "settings/access_check.h"

class QWidget;

// The program's windows on the offscreen platform, with the recording fake installed.
// One per test function: every window is gone when it is destroyed.
class ProgramFixture {
  public:
    ProgramFixture();
    ~ProgramFixture();

    // Visible = True on a window's default instance; the window, or null when it unloaded itself.
    platform::Form* Show(const QString& name);

    // Lets windows that unloaded themselves be destroyed.
    static void DeleteUnloaded();

    // What the user's actions left behind: the outside effects asked for, in order (messages show
    // the program's folder as "<program folder>"), then each loaded window, with " minimised"
    // after a minimised one.
    QStringList Outcome() const;

    // The settings file beside the program, sys/vorn09 in its folder.
    QString SettingsFile() const;
    // The settings file made or replaced, holding exactly `bytes`.
    void WriteSettings(const QByteArray& bytes);
    // A new settings file that stores `password`.
    void WritePassword(const QString& password);

    FakeRuntime runtime;
    // The master password "qalmveru" with few iterations, so that checks stay quick.
    AccessCheck access;
    platform::Forms forms;
    QTemporaryDir appFolder;
};

// The main window's "硬件设置" caption, where the teacher enters the settings road.
constexpr QPoint kSettingsEntry{457, 343};

// Clicks the window at one of its own pixel positions, on whatever control lies on top there.
void ClickAt(QWidget* window, QPoint position, Qt::MouseButton button = Qt::LeftButton);
