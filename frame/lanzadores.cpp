/*
 * Keeps two program-wide objects, the launchers by item name and the optional links, in local
 * statics that exist from their first use, whatever the order of static initialisation;
 * GuardaLanzadores copies both and moves the copies back when it is destroyed.
 */
#include "frame/lanzadores.h"

#include <QHash>

#include <utility>

namespace {

QHash<QString, TLanzador> &Registro()
{
    static QHash<QString, TLanzador> registro;
    return registro;
}

} // namespace

TLanzador RegistrarLanzador(const QString &item, TLanzador lanzador)
{
    // An unknown item gives an empty launcher, so a first registration returns one that tests
    // false.
    TLanzador anterior = Registro().value(item);
    if (lanzador)
        Registro().insert(item, std::move(lanzador));
    else
        Registro().remove(item);
    return anterior;
}

TLanzador Lanzador(const QString &item) { return Registro().value(item); }

QStringList ItemsRegistrados()
{
    QStringList items = Registro().keys();
    items.sort();
    return items;
}

TEnlacesPrincipal &EnlacesPrincipal()
{
    static TEnlacesPrincipal enlaces;
    return enlaces;
}

struct GuardaLanzadores::Copia {
    QHash<QString, TLanzador> registro;
    TEnlacesPrincipal enlaces;
};

GuardaLanzadores::GuardaLanzadores() : copia_(new Copia{Registro(), EnlacesPrincipal()}) {}

GuardaLanzadores::~GuardaLanzadores()
{
    Registro() = std::move(copia_->registro);
    EnlacesPrincipal() = std::move(copia_->enlaces);
    delete copia_;
}
