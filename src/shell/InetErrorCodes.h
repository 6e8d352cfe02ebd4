#pragma once
// The WinInet error codes the HTTP client reports for a failed transfer. The cloud
// services' callers read any code above InetNetworkErrorFloor as "network failure",
// so transport failures keep these numbers.

enum TInetErrorCode : int {
    InetNetworkErrorFloor = 12000,
    InetTimeout = 12002,
    InetInternalError = 12004,  // anything without a closer code
    InetNameNotResolved = 12007,
    InetCannotConnect = 12029,
    InetConnectionAborted = 12030,  // a reply cut off, or shorter than it announced
    InetConnectionReset = 12031,
    InetInvalidCertificate = 12045,
    InetHeaderNotFound = 12150,  // a download without Content-Length
    InetSecureFailure = 12175,
};
