#pragma once

// The coded states and kinds the plant's tables keep. Actions and windows use these names; the
// numbers are what stored data and other workstations rely on, so they never change.

// mnf_app.app_spec.state: a production request line on its way through the plant.
namespace lineState {
constexpr int Drafting = 0;    // "Оформление"
constexpr int Warehouse = 1;   // "Склад": materials ordered or reserved
constexpr int Production = 2;  // "Пр-во": materials released to the shop floor
constexpr int Made = 3;        // "Готово": the last operation is done
constexpr int Shipping = 4;    // "Отгрузка": on a shipment request
constexpr int Shipped = 5;     // "Отгружено"
}  // namespace lineState

// mnf_app.app_doc.state: a production request.
namespace requestState {
constexpr int Drafting = 0;  // "Оформление"
constexpr int Shipped = 1;   // "Отгружено"
}  // namespace requestState

// stk_stocks.stock_out.state (a shipment request) and spec_so.so_state (one of its lines).
namespace shipmentState {
constexpr int Shipping = 0;  // "Отгрузка"
constexpr int Shipped = 1;   // "Отгружено"
}  // namespace shipmentState

// stk_purchase.purchase_doc.state: a purchase request.
namespace purchaseRequestState {
constexpr int Drafting = 0;    // "Оформление"
constexpr int Purchasing = 1;  // "Закупка"
constexpr int Done = 2;        // "Готово"
}  // namespace purchaseRequestState

// stk_purchase.purchase_spec.state: a purchase line.
namespace purchaseLineState {
constexpr int Drafting = 0;   // "Оформление"
constexpr int ToBuy = 1;      // "Закупка"
constexpr int InReceipt = 2;  // "На складе": taken into a receipt order
}  // namespace purchaseLineState

// mnf_app.app_spec.accept_stock: the line's finished goods and the warehouse.
namespace stockAcceptance {
constexpr int None = 0;
constexpr int Marked = 1;    // "+": chosen for the receipt being drawn up
constexpr int Received = 2;  // "Да"
}  // namespace stockAcceptance

// accounts_dep.smena.ok: a work record's pieces and the finished-goods warehouse.
namespace workRecordMark {
inline constexpr char Entered[] = "no";
inline constexpr char Received[] = "ok";
}  // namespace workRecordMark

// cmn_department.department.type: what a department is.
namespace warehouseKind {
constexpr int FinishedGoods = 0;
constexpr int Blanks = 1;
constexpr int RawMaterials = 2;
constexpr int Production = -1;
}  // namespace warehouseKind

// cmn_inventory_items.inventory_items.id_type: what an item is.
namespace itemType {
constexpr int Bought = 0;
constexpr int Paint = 3;  // a paint colour; every other type is made in-house
}  // namespace itemType
