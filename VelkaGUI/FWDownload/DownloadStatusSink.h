// Where the transmitter's status texts and progress go (the controller; a
// test records them).
#pragma once

#include "VelkaGUI/FWDownload/DownloadOutcome.h"
#include "platform/Types.h"

class IDownloadStatusSink {
public:
    virtual ~IDownloadStatusSink() = default;
    virtual BOOL PostStatusText(LPCWSTR text) = 0;
    virtual BOOL PostProgress(BYTE percent) = 0;
    virtual int GetPort() const = 0;
    // The receiver's thread made its transmitter (the port is open).
    virtual void OnTransmitterStarted() { }
};
