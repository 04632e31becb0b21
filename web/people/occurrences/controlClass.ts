// Every control of the occurrence forms has the height of the employee picker's
// input, so the labels of one row line up.
export const CONTROL = 'h-[42px]';
