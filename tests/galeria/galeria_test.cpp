// Screenshots of the gallery of controls and of its dialogs, taken offscreen and written into the
// build tree (capturas/), for a person to look at.
#include "galeria.h"

#include "core/barraestado.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QDialog>
#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QString Capturas()
{
    const QString carpeta = QStringLiteral(QUANTORIA_BINARY_DIR "/capturas");
    QDir().mkpath(carpeta);
    return carpeta;
}

void Guardar(QWidget *w, const QString &nombre)
{
    const QPixmap imagen = w->grab();
    ASSERT_FALSE(imagen.isNull()) << nombre.toStdString();
    EXPECT_GT(imagen.width(), 100);
    const QString ruta = Capturas() + u'/' + nombre + QStringLiteral(".png");
    EXPECT_TRUE(imagen.save(ruta, "PNG")) << ruta.toStdString();
}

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
