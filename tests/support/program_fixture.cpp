/*
 * Runs the whole program against FakeRuntime, so tests can show forms, write the settings file and
 * read back what happened. The constructor points the runtime at appFolder, installs runtime and
 * forms as the platform's current ones, and registers the program's forms with a master digest
 * made from fixed inputs. Outcome joins the runtime log with the list of forms still loaded.
 */
#include "program_fixture.h"

#include "platform/os/window_activation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include "app/program_forms.h"
#include "platform/forms/form.h"
#include "settings/master_password.h"
#include "settings/password_encoder.h"
#include "settings/settings_file_writer.h"

ProgramFixture::ProgramFixture()
    : access(MakeMasterDigest(QStringLiteral("qalmveru"), "fixture salt", 1000)) {
    runtime.appPath = appFolder.path();
    // As the program does at its start.
    platform::LetShownWindowsTakeTheKeyboard();
    platform::setRuntime(&runtime);
    platform::setForms(&forms);
    RegisterProgramForms(forms, access);
}

ProgramFixture::~ProgramFixture() {
    // Deletes forms that were closed with deleteLater before the fixture's members go away.
    DeleteUnloaded();
}

platform::Form* ProgramFixture::Show(const QString& name) {
    // Can return null when the form is not loaded after Show, so tests check the result first.
    forms.Show(name);
    return forms.Loaded(name);
}

void ProgramFixture::DeleteUnloaded() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList ProgramFixture::Outcome() const {
    QStringList outcome = runtime.log;
    // The folder is matched in its native form, e.g. with backslashes on Windows, so expectations
    // read <program folder> wherever the test runs.
    outcome.replaceInStrings(QDir::toNativeSeparators(appFolder.path()),
                             QStringLiteral("<program folder>"));
    // Fixed order: a loaded, minimised Form1 adds "Form1 minimised" after the log lines, before
    // any other form.
    for (const char* name : {"Form1", "typech", "Form2", "typech1"}) {
        if (const QWidget* window = forms.Loaded(QString::fromLatin1(name)))
            outcome << QString::fromLatin1(name) +
                           (window->isMinimized() ? QStringLiteral(" minimised") : QString());
    }
    return outcome;
}

QString ProgramFixture::SettingsFile() const {
    return runtime.appPath + QStringLiteral("/sys/vorn09");
}

void ProgramFixture::WriteSettings(const QByteArray& bytes) {
    // QVERIFY and QCOMPARE return from this method on failure, so nothing more is written; the
    // calling test goes on unless it checks for the failure.
    QVERIFY(QDir(runtime.appPath).mkpath(QStringLiteral("sys")));
    QFile file(SettingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void ProgramFixture::WritePassword(const QString& password) {
    WriteSettings(NewSettingsFileBytes(EncodePassword(password)));
}

void ClickAt(QWidget* window, QPoint position, Qt::MouseButton button) {
    // childAt gives the visible child under the point, which gets the click in its own
    // coordinates, as a real click would; empty space falls back to the window.
    QWidget* target = window->childAt(position);
    if (!target)
        target = window;
    QTest::mouseClick(target, button, {}, target->mapFrom(window, position));
}
