// Screenshots of the gallery of controls and of its dialogs, taken offscreen and written into the
// build tree (capturas/), for a person to look at.
#include "galeria.h"

#include "core/barraestado.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"

#include <QDialog>
#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(Galeria, ScreenshotsOfEveryControlAndDialog)
{
    AplicacionDeWidgets();
    TGaleria galeria;
    ASSERT_TRUE(MostrarActiva(&galeria));
    EXPECT_TRUE(galeria.Barra()->Euros());
    Guardar(&galeria, QStringLiteral("galeria"));
    for (const QString &nombre : TGaleria::Dialogos()) {
        std::unique_ptr<QDialog> dialogo = galeria.Dialogo(nombre);
        ASSERT_TRUE(MostrarActiva(dialogo.get())) << nombre.toStdString();
        Guardar(dialogo.get(), QStringLiteral("galeria-") + nombre);
        dialogo->hide();
    }
}

} // namespace
