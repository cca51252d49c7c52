#pragma once
// Choosing an order number in a report (the parent-order button of a document): the report module's window,
// made by the registry, in its selection mode as a modal dialog over the active window.
namespace shell {

void InstallReportOrderPicker();

} // namespace shell
