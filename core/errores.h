// The suite's own failures and the one way any failure reaches the user.
//
// Above the table engine every failure the program reports is an EQuantoria: a code (0 when none
// matters to the user or to support) and the Spanish text for the user. The engine's failures
// are db::EngineError (platform/db/error.h), with the engine's codes. A window catches at the
// event boundary (a slot, a button, a menu command) and calls MostrarFallo(); nothing in between
// catches only to report or to rethrow.
//
// Functions that return a result instead of throwing do so because their caller has a real
// choice to make (try another file, ask the user); their headers say so.
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

class EQuantoria : public std::runtime_error {
public:
    explicit EQuantoria(const QString &mensaje, int codigo = 0);

    // The text for the user, in Spanish; empty when there is nothing more to say (the user
    // chose to stop).
    const QString &mensaje() const noexcept { return mensaje_; }
    // A code the user or support may need (an error number of the operation); 0 for none.
    int codigo() const noexcept { return codigo_; }
    // True when the message has already been shown where the failure happened; MostrarFallo
    // then shows nothing.
    bool mostrado() const noexcept { return mostrado_; }

protected:
    void marcarMostrado() noexcept { mostrado_ = true; }

private:
    QString mensaje_;
    int codigo_;
    bool mostrado_ = false;
};

// The text MostrarFallo shows for a failure; empty when nothing is to be shown (a message already
// shown, or an empty one). An engine error gives its text and its code; an EQuantoria its text
// (and its code when it has one); any other exception says that an unexpected error happened,
// with its own text when it has one.
QString TextoFallo(std::exception_ptr fallo);

// Shows the failure in an error box (MostrarError), or nothing when TextoFallo is empty.
// Without an argument, the exception being handled: call it inside a catch block.
void MostrarFallo(std::exception_ptr fallo = std::current_exception());

// Makes the bound controls (platform/dbwidgets) show the failures they meet themselves (a record
// locked elsewhere, a value that does not fit its field) through MostrarFallo. The dialog bases
// call it; so does the program at start-up.
void InstalarFallosDeControles();
