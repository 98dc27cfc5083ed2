// The application object: the notifications that windows of the whole program may need, as Qt
// signals of one object that lives as long as the process.
//
// A window connects to the signals it cares about and hears each notification once, while the
// call that caused it is still running (direct connections on the GUI thread): when EnviarSerie
// returns, every window has been told.
#pragma once

#include <QObject>
#include <QString>

class TAplicacion : public QObject {
    Q_OBJECT
public:
    TAplicacion() = default;

signals:
    // The current series of a document kind (0..5) changed; SerieActual already holds it.
    void serieCambiada(int tipo, const QString &serie);
    // The print format of a document printer (0..4: invoices, delivery notes, quotes, tickets,
    // supplier orders) changed; relayed by the main window (TVQN::AvisarFormato).
    void formatoCambiado(int impresor);
};

// The one application object.
TAplicacion &Aplicacion();
