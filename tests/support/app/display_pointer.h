#pragma once
// The pointer of the X server the tests run on (DISPLAY), moved, pressed and turned as a person's hand
// would: the server decides which window takes the press, and the program which of its widgets. For the
// tests that must see what a user's click reaches, not what a widget is sent. The events go in through
// the server's XTest extension; each call returns once the server has taken them.
#include <QPoint>
#include <memory>

namespace rirazovar::testing {

class DisplayPointer {
public:
    // Connects to the display of DISPLAY; without one, or without XTest there, it is not usable.
    DisplayPointer();
    ~DisplayPointer();
    DisplayPointer(const DisplayPointer&) = delete;
    DisplayPointer& operator=(const DisplayPointer&) = delete;

    [[nodiscard]] bool usable() const;
    // Moves the pointer to a point of the screen, in the server's pixels.
    void moveTo(QPoint global);
    // The first (left) button.
    void press();
    void release();

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace rirazovar::testing
