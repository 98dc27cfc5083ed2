// The gallery of the program's own controls, for a person to look at.
#include "galeria.h"

#include "core/basico.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator qt;
    if (qt.load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qt);
    FijarFormatosDelPrograma();
    TGaleria galeria;
    galeria.show();
    return app.exec();
}
