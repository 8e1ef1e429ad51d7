#pragma once
// A narrow horizontal scroll bar that serves as up/down buttons for the 16-bit number in the
// text box beside it: 0 to 32767, an arrow click or a click in the track moves it by 1.
//
// The bar keeps the number it was given even outside its range and only shows the nearest
// end, so a number read from a text or a data file is passed on unchanged. change() reports
// every change of the number, by the user or by the program; setting the number it already
// has reports nothing. The bar never keeps the focus: gotFocus() lets the dialog hand it on.

#include <QScrollBar>

class QLineEdit;

namespace orbelo::app {

class NumberBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 32767;

    explicit NumberBar(QWidget* parent = nullptr);

    qint16 number() const { return number_; }
    void setNumber(qint16 v);

signals:
    void change();
    void gotFocus();
    void keyUp();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    qint16 number_ = 0;
};

// The number in a text box beside a NumberBar, read by the program's number rule. A text
// whose number does not fit 16 bits is refused: false, `value` untouched, and the text is
// shown in red until it reads again; nothing is stored in its place.
bool ReadBoxNumber(QLineEdit* box, qint16& value);
// A number written into a text box: plain decimal digits.
QString BoxText(qint16 value);

} // namespace orbelo::app
