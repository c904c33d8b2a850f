#pragma once

#include <QDialog>
#include <functional>

// Base of every window of the client. All windows are created once at start-up, shown modally
// and hidden again when closed; none is destroyed while the program runs.
class FormBase : public QDialog {
    Q_OBJECT
public:
    explicit FormBase(QWidget* parent = nullptr);

    // The mode the window was opened in (add/edit, pick mode for window N, ...). Set by the
    // caller before showModal(); nothing resets it.
    int Tag = 0;

    // Standard set-up, called at the end of a window's constructor once its layout is built:
    // the plant icon, a fixed size, no minimise/maximise buttons, optionally centred on the
    // screen each time it is shown.
    void setupWindow(bool centre = false);

    // Shows the window modally and returns its result. The only place that runs exec(); with
    // a modal hook installed the hook runs instead and its value is returned.
    int showModal();

    // Tests drive windows through this: the hook gets the window, acts on it (types, picks,
    // clicks) and returns the result. Nested showModal() calls reach the hook too, so a whole
    // flow runs synchronously. An empty function removes it.
    using ModalHook = std::function<int(FormBase*)>;
    static void setModalHook(ModalHook hook);
    static bool hasModalHook();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnScreen();

    bool m_centre = false;
};
