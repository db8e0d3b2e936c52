// How one firmware download ended, as the service dialog needs to know it
// (the image is deleted only after a completed one).
#pragma once

enum class EDownloadOutcome : int {
    NotStarted, // no transmitter ran: the image or the port was missing, or the port never opened
    Completed, // the end packet was acknowledged
    Failed, // a packet went unanswered, or the image was missing, empty or changed
    Stopped, // a stop request ended it
};
