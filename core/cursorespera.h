// The hourglass for the length of a slow step: shown when the guard is made, the previous cursor
// back when it goes, on every way out (return or exception).
#pragma once

// The hourglass while the object lives. Guards nest: each one restores the cursor that stood
// before it. Without a graphical application (a worker, a test without a screen) it does nothing.
class TCursorEspera {
public:
    TCursorEspera();
    ~TCursorEspera();
    TCursorEspera(const TCursorEspera &) = delete;
    TCursorEspera &operator=(const TCursorEspera &) = delete;

private:
    bool activo_ = false;
};
