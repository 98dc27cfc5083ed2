/*
 * These tests check how a caught failure becomes the text of one error box, or no box at all. Each
 * failure travels as a std::exception_ptr to TextoFallo, which gives the text, and to
 * MostrarFallo, which shows it, and CapturaMensajes records the boxes.
 */
#include "core/errores.h"

#include "core/ficheros.h"
#include "core/numeracion.h"
#include "tests/comun/captura_mensajes.h"
#include "platform/db/error.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Wraps a value as a caught exception without throwing it. Being a template, it keeps the exact
// type, which the choice of text depends on, and also accepts a plain int such as 42.
template <typename E>
std::exception_ptr Fallo(E e)
{
    return std::make_exception_ptr(std::move(e));
}

TEST(MostrarFallo, ShowsEveryKindOfFailureThroughOneErrorBox)
{
    struct Case {
        std::exception_ptr fallo;
        QString esperado; // empty: no box at all
        const char *why;
    };
    // The code line is added only when there is a code: EQuantoria with 1 ends in "(Código de
    // error: 1)", while EInOutError without one gives its bare text.
    const Case cases[] = {
        {Fallo(db::EngineError(db::ErrorCode::RecordLocked,
                               u"El registro está bloqueado por otro usuario."_qs)),
         u"El registro está bloqueado por otro usuario.\r\r(Código de error: 10241)"_qs,
         "an engine error gives its text and its code"},
        {Fallo(EInOutError(u"No se puede leer el fichero a.txt: permiso denegado"_qs)),
         u"No se puede leer el fichero a.txt: permiso denegado"_qs,
         "a suite error without a code gives its text alone"},
        {Fallo(EQuantoria(u"No se pudo crear el directorio de destino."_qs, 1)),
         u"No se pudo crear el directorio de destino.\r\r(Código de error: 1)"_qs,
         "a suite error with a code adds it"},
        {Fallo(ESerieAgotada(u"Se ha agotado la numeración."_qs)), QString(),
         "an exhausted series has shown its message where it happened"},
        {Fallo(EQuantoria(QString())), QString(), "an empty message means the user chose to stop"},
        {Fallo(std::runtime_error("bad_alloc in the printer")),
         u"Se ha producido un error inesperado:\r\r«bad_alloc in the printer»"_qs,
         "an unexpected exception"},
        {Fallo(42), u"Se ha producido un error inesperado."_qs,
         "something that is not an exception at all"},
    };
    for (const Case &c : cases) {
        pruebas::CapturaMensajes mensajes;
        MostrarFallo(c.fallo);
        EXPECT_EQ(TextoFallo(c.fallo), c.esperado) << c.why;
        // For silent failures the text must be empty and no box may be requested.
        if (c.esperado.isEmpty()) {
            EXPECT_TRUE(mensajes.peticiones.isEmpty()) << c.why;
            continue;
        }
        // A fatal check, because reading peticiones[0] below needs at least one request.
        ASSERT_EQ(mensajes.peticiones.size(), 1) << c.why;
        EXPECT_EQ(mensajes.peticiones[0].texto, c.esperado) << c.why;
        EXPECT_EQ(mensajes.peticiones[0].tipo, mtError) << c.why;
    }
}

TEST(MostrarFallo, TakesTheExceptionBeingHandledInsideACatchBlock)
{
    pruebas::CapturaMensajes mensajes;
    try {
        throw EInOutError(u"No se puede escribir el fichero b.txt"_qs);
    } catch (...) {
        // Without an argument the failure is the exception being handled, so the call has to stay
        // inside the catch block.
        MostrarFallo();
    }
    EXPECT_EQ(mensajes.textos, QStringList{u"No se puede escribir el fichero b.txt"_qs});
}

} // namespace
