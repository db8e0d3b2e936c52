// Which Open and Setup a CSerial carries. The families differ here:
//
//   open      Shared     shared open, the driver's queues as they are
//             QueueSize  shared open, then the queue sizes go to the driver;
//                        a refusal closes the port again and is the result
//             Exclusive  no sharing: a second open fails while this one holds
//   setup     FixedLine  115200 8N1 with the unit's stop-bit code, whatever
//                        the arguments (the K7 module's line)
//             Arguments  baud, data bits, parity and stop bits as given
#pragma once

enum class EOpenRevision { Shared, QueueSize, Exclusive };
enum class ESetupRevision { FixedLine, Arguments };

struct SerialRevision {
    EOpenRevision open { EOpenRevision::Shared };
    ESetupRevision setup { ESetupRevision::FixedLine };
};
