// The finance pages' document buttons: build in memory, then hand the bytes to
// the save wrappers; a document that cannot be built is reported once.
export { buildAndSavePdf, buildAndSaveWorkbook } from '../documents/reportExport';
