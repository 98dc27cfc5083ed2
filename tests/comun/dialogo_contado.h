// An option window for the tests of windows that open others: it counts its showings and closes at
// once, so a test can tell that a command reached it without a window staying up.
#pragma once

#include <QDialog>
#include <QShowEvent>
#include <QTimer>

namespace pruebas {

class DialogoContado : public QDialog {
public:
    DialogoContado(QWidget *p, int &cuenta) : QDialog(p), cuenta_(cuenta) {}

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        ++cuenta_;
        QTimer::singleShot(0, this, &QDialog::reject);
    }

private:
    int &cuenta_;
};

} // namespace pruebas
