#include "client/widgets/ClientApplication.h"

#include "client/widgets/HintDelayStyle.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace ko::client {

ClientApplication::ClientApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setStyle(new HintDelayStyle(HintDelayMs));
    // The client speaks Chinese whatever the machine's locale: so do Qt's own dialogs.
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

} // namespace ko::client
