#include <QApplication>

#include "screens/common/qt_message_service.h"
#include "screens/shell/application.h"

// The package's build installs the program where users cannot write, so it keeps their files
// in each user's data folder; otherwise they lie beside the program.
#ifdef TAVROLET_USER_DATA_FOLDER
constexpr bool PerUserData = true;
#else
constexpr bool PerUserData = false;
#endif

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QtMessageService messages;
    return Application::run(messages, PerUserData);
}
