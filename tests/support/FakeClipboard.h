// A clipboard that keeps the text written to it.
#pragma once

#include "app/controller/Clipboard.h"

namespace pomelet::test {

class FakeClipboard final : public Clipboard
{
public:
    void setText(const QString &value) override { text = value; }
    QString text;
};

} // namespace pomelet::test
