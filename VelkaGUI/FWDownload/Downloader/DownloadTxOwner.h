// What the transmitter asks of its owner (the receiver): the line to the
// module, the acknowledgement event, the image and where its status goes.
// It is all the transmitter knows of the download's other objects, so the
// receiver and the controller can include the transmitter and not the
// other way round.
#pragma once

#include "VelkaGUI/FWDownload/DownloadStatusSink.h"
#include "platform/Types.h"

#include <string>

class IDownloadTxOwner {
public:
    // Encodes and writes one link message (the enter message).
    virtual BOOL SendFrame(const BYTE* data, int length) = 0;
    // Writes the bytes as they are (the packets and their CRCs).
    virtual BOOL SendRaw(const BYTE* data, DWORD length) = 0;
    // Set once for each acknowledgement the module sends.
    virtual HANDLE GetAckEvent() const = 0;
    virtual const std::u16string& GetImagePath() const = 0;
    // Where the status texts and progress go; without one the transmitter
    // sends nothing and ends at once.
    virtual IDownloadStatusSink* GetStatusSink() const = 0;

protected:
    ~IDownloadTxOwner() = default;
};
