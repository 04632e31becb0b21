// What the frame hands to pages: data slices and change callbacks.
export type Setter<T> = (value: T) => void;
