#include <QApplication>
#include <QString>

#include <algorithm>

#include "app/main_window_design.h"
#include "app/program_forms.h"
#include "platform/core/qt_platform_choice.h"
#include "platform/core/qt_scale_settings.h"
#include "platform/forms/dispatch.h"
#include "platform/forms/focus_returning_runtime.h"
#include "platform/forms/forms.h"
#include "platform/forms/qt_runtime.h"
#include "platform/look/fonts.h"
#include "platform/os/display_dpi.h"
#include "platform/os/font_warmup.h"
#include "platform/os/window_activation.h"
#include "settings/access_check.h"
#include "settings/master_password.h"

int main(int argc, char* argv[]) {
    platform::UseChosenQtPlatform();
    platform::DropUnusableScaleSettings(platform::DisplayFontDpi());
    platform::FontWarmUp fontWarmUp;
    // The program reads no command line: Qt sees only the program's name, so none of its own
    // options (-platform, -qwindowgeometry, ...) can start a hidden or misplaced copy.
    int qtArgc = std::min(argc, 1);
    QApplication application(qtArgc, argv);
    QApplication::setOrganizationName(QStringLiteral("Chengling"));
    QApplication::setApplicationName(QStringLiteral("chengling"));
    // The program ends when its last window is unloaded, which the forms table counts.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::LetShownWindowsTakeTheKeyboard();
    fontWarmUp.Wait();
    platform::RegisterEmbeddedFonts();

    // Boxes without a title of their own bear the program's title, the main window's caption.
    platform::QtRuntime qtRuntime({.title = QString::fromUtf8(Form1Design().caption),
                                   .singleCopyName = QApplication::applicationName()});
    platform::FocusReturningRuntime runtime(qtRuntime);
    platform::setRuntime(&runtime);
    AccessCheck access{std::function<QString()>(ReadMasterDigestSetting)};
    platform::Forms forms;
    platform::setForms(&forms);
    RegisterProgramForms(forms, access);

    platform::Dispatch([&forms] { forms.Show(QStringLiteral("Form1")); });
    return QApplication::exec();
}
