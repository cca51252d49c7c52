#pragma once
// How long output work (reading, exporting, filling, printing) reports progress and hears a cancel.
#include <QString>

namespace output {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void begin(const QString &title, int maximum) = 0;
    // Returns false when the user asked to cancel; the work then stops and leaves nothing half written.
    virtual bool step(int position) = 0;
    virtual void end() = 0;
};

// Progress that nobody watches (tools, tests).
class SilentProgress final : public Progress {
public:
    void begin(const QString &, int) override {}
    bool step(int) override { return true; }
    void end() override {}
};

// The text callers show when the user cancelled.
QString CancelledText();

} // namespace output
