/* Nelvix: tells a window when a HID device of a list becomes ready and when it stops being ready.
 *
 * Nelvix.dll exports NelvixRegisterDevices as export number 2 (also by name). Programs bind it at load
 * time by that number through the import library the build makes from nelvix_import.def.
 *
 * After a successful registration the library posts (never sends) to the window:
 *   NELVIX_MSG_DEVICE_READY (0x0600)      when the first device that matches a filter becomes ready, or
 *                                         when one is already attached as the registration is made;
 *   NELVIX_MSG_DEVICE_NOT_READY (0x0700)  when the last such device stops being ready.
 * wParam and lParam of both messages are 0. A device matches a filter when its USB vendor and product IDs
 * and the usage page and usage of one of its HID top-level collections equal the filter's four fields.
 * The window gets one answer for all matching devices: while one of them stays ready, others that arrive
 * or leave change nothing for it. A second registration from the same
 * process replaces the first. A registration of the window registered before is told ready as any
 * registration is, and also NELVIX_MSG_DEVICE_NOT_READY when the window was told ready and no present
 * device matches the new filters, so that a window can change its filters without missing the end.
 * The library copies the filters: the caller's list need not outlive the call.
 *
 * The library follows the system's HID device interfaces (arrival and removal notifications, no polling)
 * on a thread of its own, which the first registration starts and a registration with count 0 ends. While
 * that thread runs it keeps the library loaded: FreeLibrary then unloads the library only once the
 * registration has been ended. At the end of the process nothing needs to be undone.
 *
 * nelvix-list.exe, shipped beside the library, lists the HID interfaces the library sees.
 */
#ifndef NELVIX_H
#define NELVIX_H

#include <stdint.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NELVIX_MSG_DEVICE_READY 0x0600u
#define NELVIX_MSG_DEVICE_NOT_READY 0x0700u

/* Result of NelvixRegisterDevices. */
#define NELVIX_OK 0u                 /* registered; the window gets the messages above */
#define NELVIX_ERROR_NO_WINDOW 1u    /* window is NULL or not a window; nothing changed */
#define NELVIX_ERROR_NO_FILTERS 2u   /* filters is NULL while count is not 0; nothing changed */
#define NELVIX_ERROR_WATCH_FAILED 3u /* watching could not start; this registration posts nothing */

typedef struct NelvixDeviceFilter {
    uint32_t vendorId;  /* USB vendor ID */
    uint32_t productId; /* USB product ID */
    uint32_t usagePage; /* HID usage page of a top-level collection */
    uint32_t usage;     /* HID usage of that collection */
} NelvixDeviceFilter;

#ifdef NELVIX_BUILDING_LIBRARY
#define NELVIX_API
#else
#define NELVIX_API __declspec(dllimport)
#endif

/* Registers window for the ready and not-ready messages of the devices that match any of the count
 * filters (count 0: none match, and a previous registration ends). Standard Windows calling convention
 * (__stdcall on 32-bit x86). Thread-safe; may be called from any thread, but not from a DllMain (it starts
 * and ends the library's thread). When it returns NELVIX_OK, the messages for the matching devices present
 * at that moment have been posted, and a window it replaced gets no further message. */
NELVIX_API uint32_t WINAPI NelvixRegisterDevices(HWND window, const NelvixDeviceFilter* filters,
                                                 uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* NELVIX_H */
