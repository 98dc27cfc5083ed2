#include "core/errores.h"

#include "core/mensajes.h"
#include "platform/db/error.h"
#include "platform/dbwidgets/datasource.h"

EQuantoria::EQuantoria(const QString &mensaje, int codigo)
        : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje), codigo_(codigo)
{
}

namespace {

QString ConCodigo(const QString &texto, int codigo)
{
    return QStringLiteral("%1\r\r(Código de error: %2)").arg(texto).arg(codigo);
}

} // namespace

QString TextoFallo(std::exception_ptr fallo)
{
    if (!fallo)
        return {};
    try {
        std::rethrow_exception(fallo);
    } catch (const db::EngineError &e) {
        return ConCodigo(e.message(), e.code());
    } catch (const EQuantoria &e) {
        if (e.mostrado() || e.mensaje().isEmpty())
            return {};
        return e.codigo() != 0 ? ConCodigo(e.mensaje(), e.codigo()) : e.mensaje();
    } catch (const std::exception &e) {
        const QString propio = QString::fromLocal8Bit(e.what());
        if (propio.isEmpty())
            return QStringLiteral("Se ha producido un error inesperado.");
        return QStringLiteral("Se ha producido un error inesperado:\r\r«%1»").arg(propio);
    } catch (...) {
        return QStringLiteral("Se ha producido un error inesperado.");
    }
}

void MostrarFallo(std::exception_ptr fallo)
{
    const QString texto = TextoFallo(fallo);
    if (!texto.isEmpty())
        MostrarError(texto);
}

void InstalarFallosDeControles()
{
    db::setControlErrorReporter([](std::exception_ptr fallo) { MostrarFallo(fallo); });
}
